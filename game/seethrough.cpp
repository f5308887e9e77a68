// seethrough.cpp -- see-through candies: announcing and cancelling, laying out a drop, the drop, the indicator.
#include "game/seethrough.h"

#include "audio/sound.h"
#include "game/board.h"
#include "game/bounce.h"
#include "game/draw.h"
#include "game/random.h"
#include "opponent/character.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "video/present.h"

// Moves see-through candies from a count announced to a player into cells on that player's board.
// SendSeeThrough first cancels against the sender's own count and passes on the rest,
// ReleaseSeeThrough makes the announced count ready, PrepareSeeThroughDrop shares the ready ones
// out over dropCount, and DropSeeThrough moves those stacks down and writes them into the board.
// These steps keep readySeeThrough at or below pendingSeeThrough. The indicator is redrawn from
// the pending count when candies are sent and when a stack lands.
SDL_Surface *indicatorSurface;
int32_t seeThroughSent[2];

enum { IndicatorWidth = 144, IndicatorHeight = 32, LargeIconKind = 4, LargeIconPicture = 24 };

void InitSeeThroughIndicator(void)
{
    PlaceBesideBoards(pendingRect, IndicatorHeight, 0.11);
    if (indicatorSurface) SDL_FreeSurface(indicatorSurface);
    indicatorSurface = CreateBoardStrip(IndicatorHeight);
}

void SendSeeThrough(int receiver, int n)
{
    int sender = 1 - receiver;
    PlayerState &s = players[sender];
    seeThroughSent[sender] += n;
    // Ready candies are cancelled first: with 10 pending, 8 ready and n of 3, 7 stay pending and 5
    // ready. With n of 9, ready stops at 0 and 1 stays pending.
    if (n < s.pendingSeeThrough) {
        s.pendingSeeThrough -= n;
        s.readySeeThrough = s.readySeeThrough > n ? s.readySeeThrough - n : 0;
        DrawSeeThroughIndicator(sender);
        return;
    }
    int rest = n - s.pendingSeeThrough;
    s.pendingSeeThrough = s.readySeeThrough = 0;
    DrawSeeThroughIndicator(sender);
    // Only the pending count grows. The new candies add nothing to a drop until ReleaseSeeThrough
    // copies that count to the ready one.
    players[receiver].pendingSeeThrough += rest;
    DrawSeeThroughIndicator(receiver);
}

void ReleaseSeeThrough(int player) { players[player].readySeeThrough = players[player].pendingSeeThrough; }

// Empty cells counted from row 0 down, less one: -1 when row 0 is taken.
static int ColumnRoom(int player, int column)
{
    // Relies on the rows of a column lying next to each other in kind.
    const uint8_t *kind = boards[player].kind + CellIndex(column, 0);
    int empty = 0;
    while (empty < BoardRows && kind[empty] == Empty) empty++;
    return empty - 1;
}

static void GiveCandy(PlayerState &s, int column)
{
    s.dropCount[column]++;
    s.pendingSeeThrough--;
    s.readySeeThrough--;
}

void PrepareSeeThroughDrop(int player)
{
    PlayerState &s = players[player];
    // A second layout during a fall would give the moving stacks new heights.
    if (s.mode == DroppingSeeThrough) return;
    int room[BoardColumns];
    for (int c = 0; c < BoardColumns; c++) {
        s.dropY[c] = -Random(36); // the stacks start at slightly different heights
        room[c] = ColumnRoom(player, c);
    }
    // Each pass takes at most one candy per column, so the ready count cannot go below zero here.
    // A room of 2 means three empty cells and admits three candies, as 0 still counts as room.
    while (s.readySeeThrough >= BoardColumns) {
        int served = 0;
        for (int c = 0; c < BoardColumns; c++) {
            if (room[c] < 0) continue;
            GiveCandy(s, c);
            room[c]--;
            served++;
        }
        if (served == 0) break; // no room anywhere: they stay announced
    }
    if (s.readySeeThrough <= 0) return;
    // The remainder goes one candy per column, only where two cells are still free.
    bool eligible[BoardColumns];
    int left = 0;
    for (int c = 0; c < BoardColumns; c++) left += eligible[c] = room[c] > 0;
    // Columns already served may be picked again and are skipped; left counts the eligible ones,
    // so the loop ends when they or the ready candies run out.
    while (left > 0 && s.readySeeThrough > 0) {
        int c = Random(BoardColumns);
        if (!eligible[c]) continue;
        GiveCandy(s, c);
        eligible[c] = false;
        left--;
    }
}

// The stack's rectangle: n candies ending at bottom, in the column.
static MRect StackRect(int column, int bottom, int n)
{
    MRect r = {(int16_t)(bottom - CellSize * n), (int16_t)(CellSize * column), (int16_t)bottom,
               (int16_t)(CellSize * column + CellSize)};
    return r;
}

static void DrawFallingStack(int player, int column, int bottom, int n)
{
    SDLU_AcquireSurface(boardView[player]);
    for (int k = 0; k < n; k++) {
        MRect cell = StackRect(column, bottom - CellSize * k, 1);
        CopyToView(player, &cell);
        DrawSeeThroughCell(&cell, 0);
    }
    SDLU_ReleaseSurface(boardView[player]);
}

static void LandStack(int player, int column, int lowestEmpty)
{
    PlayerState &s = players[player];
    Board &b = boards[player];
    if (player == 1) CharacterFlinch();
    s.columnBounce[column] = 0;
    s.columnBounceRow[column] = lowestEmpty + 1;
    // LowestEmptyRow is asked again for each candy because the one just written has filled its
    // last answer, so the stack builds upward. The count ends at 0, which takes the column out of
    // later fall steps.
    for (; s.dropCount[column] > 0; s.dropCount[column]--) {
        int r = LowestEmptyRow(player, column);
        b.kind[CellIndex(column, r)] = SeeThrough;
        b.look[CellIndex(column, r)] = 0;
        RedrawCell(player, column, r);
    }
    SoundEffects_Play(player, SndGarbageLand, player);
    DrawSeeThroughIndicator(player);
}

void DropSeeThrough(int player)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(s.stepTime)) return;
    // Advancing by one tick instead of jumping to the present lets late calls catch up.
    s.stepTime++;
    for (int c = 0; c < BoardColumns; c++) {
        int n = s.dropCount[c];
        if (n <= 0) continue;
        MRect was = StackRect(c, s.dropY[c], n);
        CopyToView(player, &was);
        s.dropY[c] += 4;
        // From 20, one step gives 24 and then 28.
        if (s.dropY[c] > 0) s.dropY[c] += s.dropY[c] / 6; // faster once inside the board
        int h = LowestEmptyRow(player, c);
        // dropY is the stack's bottom edge, so the stack lands once that edge reaches the top of
        // row h.
        if (s.dropY[c] / CellSize < h)
            DrawFallingStack(player, c, s.dropY[c], n);
        else
            LandStack(player, c, h);
    }
    BounceColumns(player);
    for (int c = 0; c < BoardColumns; c++)
        if (s.columnBounce[c] != -1 || s.dropCount[c] > 0) return;
    s.mode = Ready;
}

static void DrawIndicatorIcon(int kind, int picture, int *pen, bool seeThrough)
{
    MRect at = {4, (int16_t)*pen, 28, (int16_t)(*pen + CellSize)};
    if (seeThrough)
        DrawSeeThroughCell(&at, picture);
    else
        DrawZorad(kind, picture, &at);
    *pen += CellSize;
}

void DrawSeeThroughIndicator(int player)
{
    if (!showPending[player] || players[player].control == Absent || !indicatorSurface) return;
    SDL_Rect corner = {0, 0, IndicatorWidth, IndicatorHeight};
    if (boardBackground[player]) BlitSurface(boardBackground[player], &corner, indicatorSurface, &corner);
    // A count of 31 gives one large icon, one candy and a remainder of 1, shown as pictures 8 and
    // 9; a count of 0 leaves just the background.
    int n = (uint16_t)players[player].pendingSeeThrough, pen = 4;
    SDLU_AcquireSurface(indicatorSurface);
    // Icons past the surface's width would be clipped away; they are not drawn at all.
    for (; n >= 24; n -= 24)
        if (pen < IndicatorWidth) DrawIndicatorIcon(LargeIconKind, LargeIconPicture, &pen, false);
    for (; n >= 6; n -= 6)
        if (pen < IndicatorWidth) DrawIndicatorIcon(SeeThrough, 0, &pen, true);
    if (n > 0) {
        DrawIndicatorIcon(SeeThrough, 6 + 2 * n, &pen, true);
        DrawIndicatorIcon(SeeThrough, 7 + 2 * n, &pen, true);
    }
    SDLU_ReleaseSurface(indicatorSurface);
    if (!FrameSurface) return;
    SDL_Rect to;
    BlitToFrame(indicatorSurface, &corner, SDLRectFromMRect(&pendingRect[player], &to));
}

bool SeeThroughWillFall(int player)
{
    const PlayerState &s = players[player];
    for (int c = 0; c < BoardColumns; c++) {
        if (s.dropCount[c] > 0 || s.columnBounce[c] != -1) return true;
    }
    return false;
}
