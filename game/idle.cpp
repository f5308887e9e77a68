// idle.cpp -- the board's idle animations: blinking candies, see-through shimmer, hint glow, decal fades.
#include "game/idle.h"

#include <cmath>

#include "game/board.h"
#include "game/draw.h"
#include "game/random.h"
#include "shell/clock.h"

// Animates a resting board: blinks, the shimmer of see-through candies, the glow of hints and the
// fading of overlays. The first three wait for their own due times, while FadeOverlays takes one
// step per call. Columns whose columnBounce is not -1 are not drawn here. New blinks and the
// shimmer take just cells with look 0, so marks and connection shapes stay as they are.
int32_t shimmerFrame[2];
int32_t shimmerTime[2];

// One phase for both boards, so with both hinting it runs twice as fast.
static int32_t glowPhase;

static int32_t glowWeights[30];

static bool BuildGlowWeights(void)
{
    const double pi = 3.14159265358979323846;
    // A squared sine: 0 at phase 0, rising to 128 at phase 15 and falling again, so the glow
    // passes from phase 29 back to 0 without a jump.
    for (int k = 0; k < 30; k++) {
        double s = std::sin(k * pi / 30.0);
        glowWeights[k] = (int32_t)(s * s * 0.5 * 256.0);
    }
    return true;
}
static const bool glowWeightsBuilt = BuildGlowWeights(); // computed once at start-up

int HintGlowWeight(int phase)
{
    (void)glowWeightsBuilt;
    return glowWeights[((phase % 30) + 30) % 30];
}

static const int8_t shimmerColumns[6] = {0, 1, 2, 3, 2, 1};

int ShimmerColumn(int player) { return shimmerColumns[((shimmerFrame[player] % 6) + 6) % 6]; }

static bool ColumnIdle(int player, int column) { return players[player].columnBounce[column] == -1; }

void BlinkCandies(int player)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(s.blinkTime)) return;
    Board &b = boards[player];
    for (int c = 0; c < BoardColumns; c++) {
        if (!ColumnIdle(player, c)) continue;
        for (int r = 0; r < BoardRows; r++) {
            int i = CellIndex(c, r);
            if (b.look[i] != LookBlink1 && b.look[i] != LookBlink2) continue;
            b.look[i] = 0;
            RedrawCell(player, c, r);
        }
    }
    // One draw sets both the look and the length of the whole round: LookBlink2 stays for 80
    // ticks, LookBlink1 for 15.
    int d = Random(2);
    s.blinkTime += 15 + (d == 0 ? 65 : 0);
    // Five tries at a resting candy; a try that finds none is simply lost.
    for (int k = 0; k < 5; k++) {
        int c = Random(6);
        int r = Random(13);
        int i = CellIndex(c, r);
        // Look 0 also means no connection bits, so candies joined to a neighbour do not start to
        // blink.
        if (!ColumnIdle(player, c) || b.look[i] != 0 || !IsColoured(b.kind[i])) continue;
        b.look[i] = d == 0 ? LookBlink2 : LookBlink1;
        RedrawCell(player, c, r);
    }
}

void ShimmerSeeThrough(int player)
{
    if (!TimeHasCome(shimmerTime[player])) return;
    shimmerTime[player] += 2;
    if (++shimmerFrame[player] > 5) {
        // The reset frame is still drawn below, which leaves the candies at picture column 0
        // during the pause.
        shimmerFrame[player] = 0;
        shimmerTime[player] = GameTicks() + 120; // two seconds between shimmers
    }
    const Board &b = boards[player];
    for (int c = 0; c < BoardColumns; c++) {
        if (!ColumnIdle(player, c)) continue;
        for (int r = BoardRows - 1; r >= 0; r--) {
            int i = CellIndex(c, r);
            if (b.kind[i] != SeeThrough || b.look[i] != 0) continue;
            RedrawSeeThroughCell(player, c, r, ShimmerColumn(player));
        }
    }
}

void GlowHints(int player)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(s.hintGlowTime)) return;
    s.hintGlowTime += 3;
    glowPhase = (glowPhase + 1) % 30;
    const Board &b = boards[player];
    for (int c = 0; c < BoardColumns; c++) {
        if (!ColumnIdle(player, c)) continue;
        for (int r = 0; r < BoardRows; r++) {
            int i = CellIndex(c, r);
            int kind = b.kind[i];
            if (!b.hint[i] || kind == Empty) continue;
            MRect cell = CellRect(c, r);
            const uint8_t *colour = candyTextColour[kind <= 8 ? kind : 0];
            int picture = LookPicture(b.look[i]);
            SDLU_AcquireSurface(boardCells[player]);
            // Repaints the candy without tint first; tinting over the last tint would pile the
            // colour up in boardCells.
            DrawCell(player, &cell, kind, picture, b.overlay[i]);
            TintZorad(&cell, kind, picture, colour[0], colour[1], colour[2], glowWeights[glowPhase]);
            SDLU_ReleaseSurface(boardCells[player]);
            CopyToView(player, &cell);
        }
    }
}

void FadeOverlays(int player)
{
    Board &b = boards[player];
    for (int c = 0; c < BoardColumns; c++) {
        for (int r = 0; r < BoardRows; r++) {
            int i = CellIndex(c, r);
            // The upper four bits are a countdown: 0x32 becomes 0x22, then 0x12, then 0x02 and
            // stays there, with the lower four untouched.
            if ((b.overlay[i] >> 4) == 0) continue;
            b.overlay[i] = (uint8_t)(b.overlay[i] - 16);
            // The countdown goes on in a column that is not idle; just the drawing is left out.
            if (ColumnIdle(player, c)) RedrawCell(player, c, r);
        }
    }
}
