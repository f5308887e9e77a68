// highscores.cpp -- the records at the end of a game, the best combo on offer, and the high-score screen.
#include "screens/highscores.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "game/board.h"
#include "game/draw.h"
#include "game/gravity.h"
#include "game/pair.h"
#include "game/pairdraw.h"
#include "game/random.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "prefs/prefs.h"
#include "screens/dialog.h"
#include "screens/autopilot.h"
#include "screens/bubble.h"
#include "screens/dialogs.h"
#include "screens/match.h"
#include "screens/online.h"
#include "screens/records.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"
#include "video/present.h"

enum {
    TitleFont = 251,
    BlindBands = 32,
    BandHeight = 15,
    NameEnd = 429,     // a name stops once the pen has passed this column
    LeaderEnd = 450,   // the dotted leader runs up to here
    ScoreColumn = 470,
    TintLift = 112,    // the tint is a background pixel lightened by this much
};

void OfferComboRecord(const ComboRecord *candidate)
{
    int32_t score = ComboScore(candidate);
    if (score <= ComboScore(&bestCombo) || score <= ComboScore(&pendingCombo)) return;
    SoundEffects_PlayCentred(SndNotice);
    pendingCombo = *candidate;
}

// ---------------------------------------------------------------- the check at a game's end

// Only the one-player game against the computer competes for the table (not solitaire).
static int SlotFor(int32_t points)
{
    if (gameType != 1 || players[0].control != Keyboard || players[1].control != Computer) return -1;
    return HighScoreSlot(points);
}

void CheckHighScore(int32_t points)
{
    if (OnlineTickRunning()) return;
    int slot = SlotFor(points);
    bool newCombo = ComboScore(&pendingCombo) > ComboScore(&bestCombo);
    if (slot < 0 && !newCombo) return;
    char subtext[32] = "", comboTitle[64];
    if (slot >= 0) snprintf(subtext, sizeof subtext, "%d points", points);
    const char *holder = gameType != 2 ? "You" : pendingCombo.player == 1 ? "Player 2" : "Player 1";
    snprintf(comboTitle, sizeof comboTitle, "Congratulations! %s got best combo!", holder);
    if (newCombo)
        dialogTitle = slot >= 0 ? "You got a high score and the best combo!" : comboTitle;
    else
        dialogTitle = "Congratulations! You got a high score!";
    dialogSubtext = subtext;
    RunDialog(NameDialog);
    dialogTitle = dialogSubtext = nullptr;
    if (quitRequested) return;
    if (newCombo) {
        bestCombo = pendingCombo;
        SetRecordName(bestCombo.name, nameBuffer);
    }
    InsertHighScore(slot, nameBuffer, points);
}

// ---------------------------------------------------------------- the high-score screen

// Entry colours run from white for the first entry toward the tint for the last.
static void EntryColour(const int tint[3], int rank, int colour[3])
{
    for (int c = 0; c < 3; c++) colour[c] = ((tint[c] - 255) * rank + 2550) / 10;
}

static void DrawEntry(const FontRecord *font, int rank, MPoint pen, const int c[3])
{
    const HighScoreEntry &entry = highScores[rank];
    char text[16];
    snprintf(text, sizeof text, "%d. ", rank + 1);
    DrawText(font, text, &pen, c[0], c[1], c[2], 0);
    // A name too long for the column is cut on screen only.
    for (const char *s = entry.name; *s && pen.h <= NameEnd; s++)
        DrawChar(font, (uint8_t)*s, &pen, c[0], c[1], c[2], 0);
    while (pen.h < LeaderEnd) {
        int16_t before = pen.h;
        DrawChar(font, '.', &pen, c[0], c[1], c[2], 0);
        if (pen.h == before) break; // a font without the dot would never get there
    }
    pen.h = ScoreColumn;
    snprintf(text, sizeof text, "%d", entry.score);
    DrawText(font, text, &pen, c[0], c[1], c[2], 0);
}

static void DrawScoreTable(SDL_Surface *picture, const int tint[3])
{
    SDLU_AcquireSurface(picture);
    MPoint pen = {(int16_t)(widescreen ? 100 : 20), 225};
    DrawText(GetFont(TitleFont), "HIGH SCORES", &pen, 255, 255, 255, 1);
    const FontRecord *font = GetFont(widescreen ? 250 : 251);
    for (int i = 0; i < HighScoreCount; i++) {
        int colour[3];
        EntryColour(tint, i, colour);
        MPoint at = {(int16_t)(widescreen ? 150 + 24 * i : 75 + 38 * i), 85};
        DrawEntry(font, i, at, colour);
    }
    SDLU_ReleaseSurface(picture);
}

static void TakeTint(SDL_Surface *picture, int tint[3])
{
    int y = Random(480);
    int x = Random(640);
    uint8_t rgb[3];
    SDLU_GetPixel(picture, x, y, rgb);
    for (int c = 0; c < 3; c++) tint[c] = rgb[c] + TintLift > 255 ? 255 : rgb[c] + TintLift;
}

static void ComposeBlindsFrame(SDL_Surface *source, SDL_Surface *work, int h, int direction)
{
    for (int n = 0; n < BlindBands; n++) {
        int order = direction > 0 ? n : BlindBands - n;
        int v = order + h > 0 ? order + h : 0;
        MRect band = {(int16_t)(BandHeight * n), 0, (int16_t)(BandHeight * (n + 1)), 640};
        if (v == 0) {
            SDL_Rect r;
            SDLRectFromMRect(&band, &r);
            BlitSurface(source, &r, work, &r);
        } else if (v >= 31) {
            SDLU_FillBlack(work, &band);
        } else {
            TintRect(source, work, &band, &band, 0, 0, 0, (v * 8) | (v >> 2));
        }
    }
}

void Blinds(SDL_Surface *source, SDL_Surface *work, int from, int to)
{
    int direction = from < to ? 1 : -1;
    int32_t nextTick = RawTicks(), step = 1;
    for (int h = from;; h += direction) {
        nextTick += step;
        ComposeBlindsFrame(source, work, h, direction);
        BlitToFrame(work, nullptr, nullptr);
        PresentFrame();
        step = PaceFrame(&nextTick);
        if (h == to) return;
    }
}

void ShowHighScores(void)
{
    if (BackspaceHeld()) {
        ResetHighScores();
        ResetBestCombo();
    }
    int number = 100 * Random(12) + 1001;
    SDL_Surface *picture = LoadScreenPicture("ShowHighScores", number);
    SDL_Rect whole = {0, 0, 640, 480};
    SDL_Surface *work = SDLU_InitSurface(&whole, 32);
    int tint[3];
    TakeTint(picture, tint);
    DrawScoreTable(picture, tint);
    SDLU_FillBlack(FrameSurface, nullptr);
    PresentFrame();
    SetFrameBrightness(1.0f);
    Blinds(picture, work, 31, -32);
    while (!quitRequested && !AnyKeyHeld() && !MouseButtonHeld()) {
        PresentFrame();
        IdleAndPump();
    }
    // A closed window has nothing left to show the way out on.
    if (!quitRequested) Blinds(picture, work, -31, 32);
    SetFrameBrightness(0.0f);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(work);
}

// ---------------------------------------------------------------- the best-combo replay

static const ScriptCommand replayScript[] = {
    {Wait, 60, 0, nullptr}, {Drop, 0, 0, nullptr}, {AwaitReady, 0, 0, nullptr},
    {Wait, 60, 0, nullptr}, {EndScript, 0, 0, nullptr},
};

void StartReplayScript(void) { StartScript(replayScript); }

static void DrawReplayTitles(void)
{
    if (!backgroundSurface) return; // no play screen to write on
    char line[80];
    snprintf(line, sizeof line, "%s (%d points)", bestCombo.name, ComboScore(&bestCombo));
    SDLU_AcquireSurface(backgroundSurface);
    MPoint pen = {(int16_t)(widescreen ? 70 : 40), 225};
    DrawText(GetFont(TitleFont), "BEST COMBO", &pen, 255, 255, 255, 1);
    const FontRecord *font = GetFont(widescreen ? 250 : 251);
    pen = {(int16_t)(widescreen ? 388 : 410), (int16_t)(320 - TextWidth(font, line) / 2)};
    DrawText(font, line, &pen, 255, 255, 255, 1);
    SDLU_ReleaseSurface(backgroundSurface);
}

// The board as it stood when the pair appeared, and the pair where it was placed.
static void SetUpReplayBoard(void)
{
    PlayerState &s = players[0];
    memcpy(boards[0].kind, bestCombo.board, sizeof bestCombo.board);
    UpdateConnections(0);
    RedrawBoard(0);
    RepaintPlayScreen();
    s.nextPivotKind = bestCombo.pivotKind;
    s.nextSatelliteKind = bestCombo.satelliteKind;
    s.nextIsCrazy = bestCombo.pivotIsCrazy;
    s.nextIsBomb = bestCombo.pairIsBomb;
    SpawnPair(0);
    ErasePair(0);
    s.pairColumn = (int8_t)bestCombo.placedColumn;
    s.pairRotation = (int8_t)bestCombo.placedRotation;
    DrawPair(0, 0);
}

bool ReplayBestCombo(void)
{
    HideMessages();
    SetUpGame(Autopilot, Absent);
    showScore[0] = showPending[0] = 0;
    level = (int8_t)bestCombo.level;
    // Every byte that picks from a table is checked, not only the level: the record
    // comes from a file, and a damaged one must not index past a picture or a board.
    if (!ComboRecordUsable(&bestCombo)) {
        ResetBestCombo();
        return false;
    }
    StartRound(false);
    levelRecord[0].dropSpeed = 12;
    DrawReplayTitles();
    SetUpReplayBoard();
    FadeIn();
    players[0].frameTime = players[0].stepTime = GameTicks();
    StartReplayScript();
    return true;
}
