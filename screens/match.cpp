// match.cpp -- the match state and the level ladder: setting up a game, starting rounds, leaving the game.
#include "screens/match.h"

#include <SDL.h>
#include <cstring>

#include "audio/sound.h"
#include "game/board.h"
#include "game/combo.h"
#include "game/draw.h"
#include "game/idle.h"
#include "game/random.h"
#include "game/score.h"
#include "graphics/picture.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "opponent/target.h"
#include "prefs/prefs.h"
#include "screens/ending.h"
#include "screens/highscores.h"
#include "screens/roundend.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"
#include "video/present.h"

int32_t gameType;
int32_t level;
int32_t credits;
int32_t roundStartTime;

LevelRecord levelRecord[2];
int32_t seeThroughDivisor[2] = {90, 90};
uint8_t showBoard[2], showNextPair[2], showScore[2], showPending[2];
MRect boardRect[2], nextPairRect[2], pendingRect[2], scoreRect[2];
MRect levelRect, portraitRect;
bool gameSetUp;

int32_t roundEndTime;
int32_t losingCounter, losingNextTick;
int32_t winningCounter, winningNextTick;

// The level number beside the portrait is composed here; made at its first use.
static SDL_Surface *levelSurface;

#define GLOW_OFF {0, 0, 0, 0, 0}
#define END_MARKER {-1, 0, 0, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, {GLOW_OFF, GLOW_OFF}, 0}

// artSet, cpuSkill, popStyle, cpuShape, cpuMoveDelay, cpuHurryDelay, musicNumber,
// dropSpeed, the two portrait glows (pulse table; red, green, blue; interval), hints.
const LevelRecord LevelTable[LevelTableSize] = {
    END_MARKER,
    {0, 3, 1, {8, 8, 8, 8, 8, 8}, 13, 9, 0, 25, {GLOW_OFF, GLOW_OFF}, 1},
    {1, 6, 2, {10, 9, 8, 8, 9, 10}, 12, 7, 1, 20, {{0, 0, 49, 255, 7}, GLOW_OFF}, 1},
    {2, 9, 3, {7, 7, 7, 11, 7, 7}, 10, 6, 2, 17, {GLOW_OFF, GLOW_OFF}, 0},
    {3, 12, 4, {11, 10, 9, 8, 7, 6}, 8, 5, 3, 13, {{0, 255, 255, 255, 4}, {0, 132, 132, 132, 4}}, 0},
    {4, 15, 0, {5, 9, 10, 10, 9, 5}, 7, 4, 4, 10, {{0, 255, 255, 255, 1}, GLOW_OFF}, 0},
    {5, 17, 1, {4, 7, 11, 11, 6, 3}, 7, 2, 5, 8, {{0, 115, 123, 156, 8}, GLOW_OFF}, 0},
    {6, 18, 2, {7, 9, 10, 10, 9, 7}, 6, 4, 6, 7, {GLOW_OFF, GLOW_OFF}, 0},
    {7, 20, 3, {5, 10, 10, 10, 10, 5}, 5, 3, 7, 5, {{0, 74, 123, 0, 2}, {0, 165, 165, 255, 3}}, 0},
    {8, 21, 4, {11, 11, 10, 10, 9, 9}, 4, 3, 8, 5, {{0, 255, 255, 16, 5}, GLOW_OFF}, 0},
    {9, 22, 0, {11, 7, 11, 7, 11, 7}, 3, 1, 9, 4, {{0, 255, 156, 33, 5}, {0, 132, 255, 132, 3}}, 0},
    {10, 23, 1, {11, 11, 11, 11, 11, 11}, 2, 1, 10, 2, {{0, 49, 49, 8, 1}, GLOW_OFF}, 0},
    {11, 24, 2, {11, 11, 11, 11, 11, 11}, 2, 1, 11, 2, {{1, 255, 255, 255, 7}, GLOW_OFF}, 0},
    END_MARKER,
    {13, 24, 1, {11, 11, 11, 11, 11, 11}, 10, 5, 0, 30, {GLOW_OFF, GLOW_OFF}, 1},
};

const int32_t solitaireThresholds[LastLadderLevel + 1] = {
    0, 2500, 7000, 14000, 35000, 50000, 70000, 90000, 120000, 160000, 200000, 500000, 1000000,
};

enum {
    BoxWidth = 144,     // board, score and see-through indicator
    BoardHeight = 288,  // the visible rows
    BoxHeight = 32,     // score and see-through indicator
    PreviewWidth = 32,
    PreviewHeight = 72,
    LevelWidth = 64,
    LevelHeight = 32,
    PortraitSize = 64,
    GlyphWidth = 16,
};

static void Place(MRect *r, int width, int height, double across, double down)
{
    *r = {0, 0, (int16_t)height, (int16_t)width};
    PlaceMRect(r, across, down);
}

static void PlaceBoardAndDisplays(int player, double across, double previewAcross)
{
    Place(&boardRect[player], BoxWidth, BoardHeight, across, 0.5);
    Place(&scoreRect[player], BoxWidth, BoxHeight, across, 0.89);
    Place(&pendingRect[player], BoxWidth, BoxHeight, across, 0.11);
    Place(&nextPairRect[player], PreviewWidth, PreviewHeight, previewAcross, 0.25);
}

void PlaceIndicatorBoxes(void)
{
    // Widescreen shows 120 rows fewer, so the boxes hug the boards.
    int gap = widescreen ? 4 : 16;
    for (int p = 0; p < 2; p++) {
        pendingRect[p].bottom = (int16_t)(boardRect[p].top - gap);
        pendingRect[p].top = (int16_t)(pendingRect[p].bottom - BoxHeight);
        scoreRect[p].top = (int16_t)(boardRect[p].bottom + gap);
        scoreRect[p].bottom = (int16_t)(scoreRect[p].top + 16);
    }
}

static void ClearScore(int player)
{
    PlayerState &s = players[player];
    s.shownScore = s.score = s.roundStartScore = 0;
}

void SetUpGame(int leftControl, int rightControl)
{
    bool alone = rightControl == Absent; // solitaire, the tutorial and the replay: one board in the centre
    showBoard[0] = showScore[0] = showPending[0] = 1;
    showNextPair[0] = leftControl != Autopilot;
    showBoard[1] = showNextPair[1] = showScore[1] = showPending[1] = !alone;
    if (alone) {
        PlaceBoardAndDisplays(0, 0.5, 0.3);
        Place(&levelRect, LevelWidth, LevelHeight, 0.3, 0.65);
        Place(&portraitRect, PortraitSize, PortraitSize, 0.3, 0.5);
    } else {
        PlaceBoardAndDisplays(0, 0.16, 0.46);
        PlaceBoardAndDisplays(1, 0.84, 0.54);
        Place(&levelRect, LevelWidth, LevelHeight, 0.5, 0.65);
        Place(&portraitRect, PortraitSize, PortraitSize, 0.5, 0.5);
    }
    PlaceIndicatorBoxes();
    players[0].control = (int8_t)leftControl;
    players[1].control = (int8_t)rightControl;
    gameType = (leftControl == Keyboard) + (rightControl == Keyboard);
    // Two players keep the handicaps they chose last time.
    if (gameType < 2) seeThroughDivisor[0] = seeThroughDivisor[1] = 90;
    credits = alone ? 1 : 5;
    ClearScore(0);
    ClearScore(1);
    level = 1;
    gameSetUp = true;
}

bool LoadLevelRecord(int player, int wanted)
{
    // The pause dialog's level skip can go past the table; that reads as its end.
    int index = wanted >= 0 && wanted < LevelTableSize ? wanted : 0;
    levelRecord[player] = LevelTable[index];
    return levelRecord[player].artSet != -1;
}

// Game types 0 and 1: both boards play the right board's level at its speed and hints;
// the left board's score carries on from round to round.
static bool LoadLadderLevel(void)
{
    if (!LoadLevelRecord(1, level)) return false;
    ClearScore(1);
    levelRecord[0] = levelRecord[1];
    levelRecord[0].popStyle = (int16_t)Random(5);
    SeedRound(players[1].control == Absent ? 3 : 5);
    return true;
}

// Game type 2: a random level for each board, hints for the two easier handicaps.
static void LoadTwoPlayerLevels(void)
{
    ClearScore(0);
    ClearScore(1);
    SeedRound(5);
    for (int p = 0; p < 2; p++) {
        level = Random(LastLadderLevel) + 1;
        LoadLevelRecord(p, level);
    }
    for (int p = 0; p < 2; p++)
        levelRecord[p].hints = seeThroughDivisor[p] == 50 || seeThroughDivisor[p] == 70;
}

void StartRoundClocks(void)
{
    int32_t now = GameTicks();
    roundStartTime = now;
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        s.stepTime = s.fadeTime = s.hintGlowTime = s.blinkTime = now;
        nextActionTime[p] = now;
    }
    // The right board shimmers a second after the left one.
    shimmerTime[0] = now;
    shimmerTime[1] = now + 60;
}

void StartRound(bool playMusic)
{
    memset(comboRecord, 0, sizeof comboRecord);
    comboRecord[1].player = 1;
    if (gameType == 2) {
        LoadTwoPlayerLevels();
    } else if (!LoadLadderLevel()) {
        FinishLadder();
        return;
    }
    ResetBoards();
    LoadLevelArt(levelRecord[1].artSet);
    if (playMusic) Music_Start(levelRecord[1].musicNumber);
    StartRoundClocks();
    if (gameType == 2) StartHandicapChoice();
    PresentFrame();
}

void LoadLevelArt(int artSet)
{
    int base = 100 * artSet;
    DrawPicture(boardBackground[0], base + 1000);
    // Without a picture of its own the right board keeps the left board's.
    if (boardBackground[0] && boardBackground[1])
        BlitSurface(boardBackground[0], nullptr, boardBackground[1], nullptr);
    DrawPicture(boardBackground[1], base + 1005);
    DrawPicture(backgroundSurface, base + 1001);
    DrawPicture(nextPairBackdrop, base + 1002);
    for (int p = 0; p < 2; p++) RestoreWholeBoard(p);
    StartCharacter(artSet);
    for (int p = 0; p < 2; p++) RedrawBoard(p);
    RepaintPlayScreen();
}

bool CheckSolitaireLevel(int player)
{
    if (players[1].control != Absent) return true;
    if (level < 0 || level > LastLadderLevel || players[player].score <= solitaireThresholds[level])
        return true;
    // The clock stands still while the new level's pictures and music load.
    PauseGameClock();
    SoundEffects_PlayCentred(SndAdvance);
    level++;
    if (!LoadLevelRecord(1, level)) {
        ResumeGameClock();
        FinishLadder();
        return false;
    }
    levelRecord[0] = levelRecord[1];
    levelRecord[0].popStyle = 0;
    if (level == 2 || level == 4 || level == 7 || level == 9) AddColour();
    LoadLevelArt(levelRecord[1].artSet);
    Music_Start(levelRecord[1].musicNumber);
    ResumeGameClock();
    return true;
}

void FinishLadder(void)
{
    CheckHighScore(players[0].score);
    FadeOut();
    focusRegainedHook = DoNothingHook;
    RunEnding();
    showMainMenu = true;
}

void ShowGameOver(void)
{
    int32_t start = RawTicks();
    FadeOut();
    DrawPicture(FrameSurface, 303);
    // The picture's message sits higher than the play screen's middle band.
    widescreenBand.y = 30;
    PresentFrame();
    FadeIn();
    while ((uint32_t)(RawTicks() - start) <= 180 && !AnyKeyHeld() && !MouseButtonHeld()) {
        PresentFrame();
        IdleAndPump();
    }
    // A key held from play (the drop key as the board filled) ends the hold at once; the
    // picture stays until it is let go, rather than a black screen.
    WaitForInputRelease();
    FadeOut();
    widescreenBand.y = 60;
}

static void DrawGlyphAt(char c, int left)
{
    MRect r = {0, (int16_t)left, LevelHeight, (int16_t)(left + GlyphWidth)};
    DrawBigGlyph(c, &r);
}

void DrawLevelIndicator(void)
{
    if (gameType != 1 || !FrameSurface) return;
    SDL_Rect whole = {0, 0, LevelWidth, LevelHeight};
    if (!levelSurface) levelSurface = SDLU_InitSurface(&whole, 32);
    if (boardBackground[0]) BlitSurface(boardBackground[0], &whole, levelSurface, &whole);
    SDLU_AcquireSurface(levelSurface);
    // "#$" is the level label; one digit sits further right than two.
    int left = level < 10 ? 8 : 2;
    DrawGlyphAt('#', left);
    DrawGlyphAt('$', left += GlyphWidth);
    if (level < 10) {
        DrawGlyphAt((char)('0' + level), left += GlyphWidth);
    } else {
        DrawGlyphAt((char)('0' + level / 10 % 10), left += 12);
        DrawGlyphAt((char)('0' + level % 10), left += GlyphWidth);
    }
    SDLU_ReleaseSurface(levelSurface);
    SDL_Rect to;
    BlitToFrame(levelSurface, &whole, SDLRectFromMRect(&levelRect, &to));
}
