// bomb.cpp -- the bomb: decals around it, the colour it clears or the cells around it, and its blast.
#include "audio/sound.h"
#include "game/bomb.h"

#include <cstdlib>

#include "game/board.h"
#include "game/draw.h"
#include "game/scoretext.h"
#include "graphics/blit.h"
#include "screens/match.h"
#include "shell/clock.h"

enum { BlastFrames = 14, NoBlast = 15, BlastSize = 72, BombTextKind = 8 };

int32_t blastFrame[2] = {NoBlast, NoBlast};
MRect blastRect[2];

// Decals left on the candies around the bomb, by column offset -1..1 and row offset
// -2..2: a different decal for each place, all at full strength.
static const uint8_t decalPattern[3][5] = {
    {0xF6, 0xF8, 0xFA, 0xFC, 0},
    {0, 0, 0, 0, 0xFD},
    {0xF7, 0xF9, 0xFB, 0xFE, 0},
};

static void PaintDecals(int player, int column, int row)
{
    Board &b = boards[player];
    for (int dc = -1; dc <= 1; dc++) {
        for (int dr = -2; dr <= 2; dr++) {
            int c = column + dc, r = row + dr;
            uint8_t decal = decalPattern[dc + 1][dr + 2];
            if (!decal || !CellInBoard(c, r) || !IsColoured(b.kind[CellIndex(c, r)])) continue;
            b.overlay[CellIndex(c, r)] = decal;
            RedrawCell(player, c, r);
        }
    }
}

// Pops run in diagonal waves away from the bomb.
static void MarkCandy(Board &b, int c, int r, int column, int row)
{
    b.look[CellIndex(c, r)] = LookVaporize;
    b.popDelay[CellIndex(c, r)] = (int8_t)-std::abs((c - column) + (r - row));
}

// A see-through candy cleared by the blast waits 6 ticks (the byte wraps), then fades.
static void MarkSeeThrough(Board &b, int c, int r)
{
    if (!CellInBoard(c, r) || b.kind[CellIndex(c, r)] != SeeThrough) return;
    b.look[CellIndex(c, r)] = LookSeeThroughMarked;
    b.popDelay[CellIndex(c, r)] = (int8_t)250;
}

// Every candy of the colour, the hidden row included, and the see-through candies touching them.
static int MarkColour(int player, int colour, int column, int row)
{
    Board &b = boards[player];
    int count = 0;
    for (int c = 0; c < BoardColumns; c++) {
        for (int r = 0; r < BoardRows; r++) {
            if (b.kind[CellIndex(c, r)] != colour) continue;
            MarkCandy(b, c, r, column, row);
            count++;
            MarkSeeThrough(b, c - 1, r);
            MarkSeeThrough(b, c + 1, r);
            MarkSeeThrough(b, c, r - 1);
            MarkSeeThrough(b, c, r + 1);
        }
    }
    return count;
}

// On the floor or on a see-through candy: the 3x3 cells around the bomb.
static int MarkAround(int player, int column, int row)
{
    Board &b = boards[player];
    int count = 0;
    for (int c = column - 1; c <= column + 1; c++) {
        for (int r = row - 1; r <= row + 1; r++) {
            if (!CellInBoard(c, r)) continue;
            if (b.kind[CellIndex(c, r)] == SeeThrough) {
                MarkSeeThrough(b, c, r);
            } else if (IsColoured(b.kind[CellIndex(c, r)])) {
                MarkCandy(b, c, r, column, row);
                count++;
            }
        }
    }
    return count;
}

void PlaceBomb(int player)
{
    PlayerState &s = players[player];
    int column = s.pairColumn, row = s.pairRow;
    int value = 100 * (level <= 12 ? level : 1);
    blastFrame[player] = 0;
    blastRect[player] = {(int16_t)(CellSize * row - 36), (int16_t)(CellSize * column - 24),
                         (int16_t)(CellSize * row + 36), (int16_t)(CellSize * column + 48)};
    PaintDecals(player, column, row);
    int below = row + 1;
    int target = row < BoardRows - 1 && CellInBoard(column, below) ? boards[player].kind[CellIndex(column, below)] : 0;
    int count = IsColoured(target) ? MarkColour(player, target, column, row) : MarkAround(player, column, row);
    SoundEffects_PlayForPlayer(player, SndBlast);
    if (count > 0) {
        s.score += count * value;
        SetScoreText(player, value, count, column, row, BombTextKind);
    }
    s.stepTime = GameTicks();
    s.mode = Vaporizing;
}

void RestoreBlast(int player)
{
    if (blastFrame[player] > BlastFrames) return;
    CopyToView(player, &blastRect[player]);
    if (blastFrame[player] == BlastFrames) blastFrame[player] = NoBlast;
}

bool DrawBlastFrame(int player)
{
    int frame = blastFrame[player];
    if (frame >= BlastFrames) return false;
    MRect picture = {0, (int16_t)(BlastSize * frame), BlastSize, (int16_t)(BlastSize * frame + BlastSize)};
    bool held = blastSheet && blastWeights && picture.right <= blastSheet->w && picture.bottom <= blastSheet->h &&
                picture.right <= blastWeights->w && picture.bottom <= blastWeights->h;
    if (held) {
        SDL_Surface *view = boardView[player];
        BlendThroughWeightMap(view, blastSheet, blastWeights, view, &blastRect[player], &picture, &picture,
                              &blastRect[player]);
        InvalidateBoardRect(player, &blastRect[player]);
    }
    blastFrame[player]++;
    return true;
}
