// roundend.cpp -- the ends of a round: the loser's fall and game over, the winner's sweep and time bonus, the handicap choice.
#include "screens/roundend.h"

#include <cstdio>

#include "audio/sound.h"
#include "game/board.h"
#include "game/draw.h"
#include "game/keycontrol.h"
#include "game/losingfall.h"
#include "game/pairdraw.h"
#include "game/random.h"
#include "game/score.h"
#include "game/vaporize.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "screens/dialog.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"

enum {
    ChoiceRow = 5,          // the row of the four choices and the two arrows
    ChoiceTicks = 480,      // the choice closes after 8 seconds
    LosingFallEnd = 120,    // the loser's columns have left the board
    LosingOutcome = 240,    // continue, game over or nothing
    SweepCells = 78,        // every cell of the winner's board, the hidden row last
    RoundTimeStep = 140,    // the sweep's pops are over; the round time is written
    TimeBonusStep = 200,
    NextRoundStep = 280,
    SeeThroughSweepPoints = 20,
    CandySweepPoints = 100,
};

// What each handicap choice 1..4 gives the player who takes it.
struct Handicap {
    int32_t divisor;         // seeThroughDivisor
    int16_t dropSpeed;       // the levelRecord's dropSpeed
    int32_t startSeeThrough; // candies that fall before the first pair; no hints with any
    int animation;           // of the cursor while it rests on this choice
};

// Index = choice; entry 0, the middle choice again, answers for a cursor off the four.
static const Handicap handicaps[5] = {
    {90, 7, 10, 1}, {50, 15, 0, 0}, {70, 9, 0, 0}, {90, 7, 10, 1}, {110, 4, 20, 2},
};

static const Handicap &HandicapChoice(int choice) { return handicaps[choice >= 1 && choice <= 4 ? choice : 0]; }

static int ChoiceForDivisor(int32_t divisor)
{
    for (int c = 1; c <= 4; c++)
        if (handicaps[c].divisor == divisor) return c;
    return 3;
}

// The two arrows that keep the cursor on the four choices, one at each end of the row.
static const int8_t arrowColumns[2] = {0, BoardColumns - 1};

static int ArtBase(void) { return 100 * levelRecord[1].artSet; }

// The arrows at both ends of the row and the numbers 1..4 between them, on boardCells.
static void DrawChoices(int player)
{
    Board &b = boards[player];
    for (int k = 0; k < 2; k++) {
        int i = CellIndex(arrowColumns[k], ChoiceRow);
        b.kind[i] = SeeThrough;
        b.look[i] = (int8_t)(LookHandicapArrow1 + k);
        b.overlay[i] = 0;
        MRect cell = CellRect(arrowColumns[k], ChoiceRow);
        DrawCell(player, &cell, SeeThrough, b.look[i], 0);
    }
    for (int c = 1; c <= 4; c++) {
        // A big glyph is 16 x 32: the cell narrowed by 4 on each side and grown by 4 up and down.
        MRect r = CellRect(c, ChoiceRow);
        r.top -= 4, r.left += 4, r.bottom += 4, r.right -= 4;
        DrawBigGlyph((char)('0' + c), &r);
    }
}

void StartHandicapChoice(void)
{
    int32_t now = GameTicks();
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        s.mode = ChoosingHandicap;
        // The cursor is a single candy of a random colour.
        s.pivotKind = (int8_t)(Random(7) + 1);
        s.satelliteKind = Empty;
        s.pairColumn = (int8_t)ChoiceForDivisor(seeThroughDivisor[p]);
        s.pairRow = ChoiceRow;
        s.pairRotation = 3;
        s.stepTime = now + ChoiceTicks;
        s.frameTime = now;
        s.shadowOffset = 6;
        s.pivotIsCrazy = s.pairIsBomb = 0;
        DrawPicture(boardBackground[p], ArtBase() + 1004);
        MRect whole = {0, 0, BoardPixelHeight, BoardPixelWidth};
        SDLU_AcquireSurface(boardCells[p]);
        RestoreCellBackground(p, &whole);
        DrawChoices(p);
        SDLU_ReleaseSurface(boardCells[p]);
        CopyToView(p, &whole);
        DrawPair(p, PairFallingAnimation);
    }
}

static void CloseHandicapChoice(int player)
{
    PlayerState &s = players[player];
    int picture = ArtBase() + 1000;
    if (player == 1 && PictureExists(ArtBase() + 1005)) picture = ArtBase() + 1005;
    DrawPicture(boardBackground[player], picture);
    RestoreWholeBoard(player);
    s.mode = HandicapChosen;
    Board &b = boards[player];
    for (int column : arrowColumns) {
        int i = CellIndex(column, ChoiceRow);
        b.kind[i] = Empty;
        b.look[i] = 0;
    }
    const Handicap &h = HandicapChoice(s.pairColumn);
    seeThroughDivisor[player] = h.divisor;
    levelRecord[player].dropSpeed = h.dropSpeed;
    s.readySeeThrough = s.pendingSeeThrough = h.startSeeThrough;
    levelRecord[player].hints = h.startSeeThrough == 0;
    SoundEffects_Play(player, SndRoundReady, player);
}

void HandicapStep(int player)
{
    PlayerState &s = players[player];
    // Left and right move the cursor; the arrows stop it at 1 and 4, rotating is
    // refused, and a drop press closes the choice at once (the drop makes it due now).
    int before = s.pairColumn;
    KeyboardControl(player);
    if (s.pairColumn != before) s.pairFrame = 0;
    AnimatePair(player, HandicapChoice(s.pairColumn).animation);
    if (TimeHasCome(s.stepTime)) CloseHandicapChoice(player);
}

// The loser's board has fallen away: what happens next depends on the kind of game.
static void LosingOutcomeStep(int player)
{
    if (gameType == 2) {
        // Only the best combo can be won here; the winner starts the next round.
        CheckHighScore(players[player].score);
        return;
    }
    // The computer losing in the one-player game changes nothing.
    if (gameType != 1 || players[player].control != Keyboard) return;
    credits--;
    if (credits > 0) {
        // Yes restarts the level, No or the time-out ends the game (the host's follow-ups).
        RunDialog(ContinueDialog);
        return;
    }
    CheckHighScore(players[player].score);
    ShowGameOver();
    showMainMenu = true;
}

void LosingStep(int player)
{
    int32_t now = GameTicks();
    if ((uint32_t)now < (uint32_t)losingNextTick) return;
    // A late frame takes two ticks at once; later frames catch up the rest.
    int step = (uint32_t)now > (uint32_t)losingNextTick ? 2 : 1;
    losingNextTick += step;
    losingCounter += step;
    if (losingCounter < LosingFallEnd) {
        LosingFall(player, step);
    } else if (losingCounter < LosingFallEnd + 2) {
        losingCounter = LosingFallEnd + 2;
        RestoreWholeBoard(player);
    } else if (losingCounter == LosingOutcome || losingCounter == LosingOutcome + 1) {
        losingCounter = LosingOutcome + 2;
        LosingOutcomeStep(player);
    }
}

// One cell of the winner's sweep, bottom row first, turning direction every two rows.
static void SweepCell(int player, int n)
{
    int row = BoardRows - 1 - n / BoardColumns, k = n % BoardColumns;
    int column = (row & 2) ? BoardColumns - 1 - k : k;
    int i = CellIndex(column, row);
    Board &b = boards[player];
    PlayerState &s = players[player];
    if (b.kind[i] == SeeThrough) {
        s.score += SeeThroughSweepPoints;
        b.look[i] = LookSeeThroughMarked;
    } else if (IsColoured(b.kind[i])) {
        s.score += CandySweepPoints;
        b.look[i] = LookVaporize;
    } else {
        return;
    }
    b.popDelay[i] = 0;
}

static void WinningSequenceStep(int player, int n)
{
    bool human = players[player].control == Keyboard;
    if (n < SweepCells) SweepCell(player, n);
    if (n == RoundTimeStep && human) ShowRoundTime(player);
    if (n == TimeBonusStep && human) AwardTimeBonus(player);
}

void WinningStep(int player)
{
    // At most one step a frame: the sweep is not caught up.
    bool stepped = TimeHasCome(winningNextTick);
    if (stepped) {
        WinningSequenceStep(player, winningCounter);
        winningNextTick++;
        winningCounter++;
    }
    if (winningCounter < RoundTimeStep) AnimateVaporize(player);
    // A computer that wins stays on its board; only a human goes on to the next round.
    if (stepped && winningCounter == NextRoundStep && players[player].control == Keyboard) {
        level++;
        StartRound(true);
    }
}

int32_t RoundSeconds(void) { return (int32_t)((uint32_t)(roundEndTime - roundStartTime) / 60); }

int32_t TimeBonus(int32_t seconds)
{
    static const int32_t upTo[] = {10, 20, 30, 45, 60, 80, 100, 120};
    static const int32_t bonus[] = {30000, 10000, 5000, 4000, 3000, 2000, 1000, 500};
    for (int k = 0; k < 8; k++)
        if (seconds <= upTo[k]) return bonus[k];
    return 0;
}

// A yellow label glyph, the value in white below it with the digits drawn one pixel
// closer together, then the unit; on boardCells, then shown with a blast sound.
static void WriteTally(int player, int top, char label, int32_t value, char unit)
{
    const FontRecord *big = GetFont(256), *small = GetFont(254);
    char digits[16];
    snprintf(digits, sizeof digits, "%d", value);
    SDLU_AcquireSurface(boardCells[player]);
    MPoint pen = {(int16_t)top, 15};
    DrawChar(big, (uint8_t)label, &pen, 255, 255, 0, 0);
    pen = {(int16_t)(top + 24), 24};
    for (const char *d = digits; *d; d++) {
        DrawChar(small, (uint8_t)*d, &pen, 255, 255, 255, 0);
        pen.h--;
    }
    pen.h += 6;
    DrawChar(small, (uint8_t)unit, &pen, 255, 255, 255, 0);
    SDLU_ReleaseSurface(boardCells[player]);
    MRect whole = {0, 0, BoardPixelHeight, BoardPixelWidth};
    CopyToView(player, &whole);
    SoundEffects_PlayForPlayer(player, SndBlast);
}

void ShowRoundTime(int player) { WriteTally(player, 72, 'A', RoundSeconds(), 'S'); }

void AwardTimeBonus(int player)
{
    int32_t bonus = TimeBonus(RoundSeconds());
    if (gameType == 1) bonus *= level;
    players[player].score += bonus;
    WriteTally(player, 144, 'B', bonus, 'P');
}
