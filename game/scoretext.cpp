// scoretext.cpp -- the points of a vaporize round shown over the board, rising and fading.
#include "game/scoretext.h"

#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "game/draw.h"
#include "graphics/font.h"

// Keeps one line of score text per player and moves it up the board while it fades. SetScoreText
// formats the text, picks its colour and fixes its start; AnimateScoreText then draws one frame
// per call from those arrays, taking height and opacity from two tables indexed by scoreTextFrame.
// Setting a text leaves scoreTextFrame as it is, so the rise starts from wherever that counter
// stands.
char scoreText[2][20];
int16_t scoreTextTop[2], scoreTextLeft[2];
int32_t scoreTextColour[2][3];
int32_t scoreTextWidth[2];
int32_t scoreTextFrame[2];

enum { ScoreTextFont = 254, ScoreOutlineFont = 255, RiseFrames = 36 };

// Pixels above the start by frame, and the opacity of the frames that are drawn.
static const uint8_t rise[RiseFrames] = {0,   15,  27,  39,  51,  63,  72,  81,  90,
                                         99,  105, 111, 117, 123, 126, 129, 131, 132,
                                         133, 134, 135, 135, 136, 136, 137, 137, 138,
                                         138, 138, 139, 139, 139, 139, 140, 140, 140};
static const uint8_t opacity[RiseFrames - 1] = {165, 173, 181, 189, 198, 206, 214, 222, 231,
                                                239, 247, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 247, 239, 231, 214,
                                                198, 173, 148, 123, 99,  74,  49,  24};

void SetScoreText(int player, int value, int count, int column, int row, int kind)
{
    // Refused before anything is written, so a bad call leaves the previous text, colour and place
    // intact.
    if (value < 1 || count < 1 || !CellInBoard(column, row) || kind < 1 || kind > 8) return;
    for (int k = 0; k < 3; k++) scoreTextColour[player][k] = candyTextColour[kind][k];
    scoreTextLeft[player] = (int16_t)(CellSize * column + 6);
    scoreTextTop[player] = (int16_t)(CellSize * row + 6);
    // Real scores are far shorter than the 19 characters the text keeps.
    char text[32] = {0};
    if (count == 1)
        snprintf(text, sizeof text, "%d", value);
    else
        snprintf(text, sizeof text, "%d*%d", value, count);
    // Copies 19 bytes whatever the length, which is why text starts zeroed; a value of 40 with
    // count 3 gives 40*3 followed by zeros.
    memcpy(scoreText[player], text, sizeof scoreText[player] - 1);
    scoreText[player][sizeof scoreText[player] - 1] = 0;
    int width = TextWidth(GetFont(ScoreTextFont), scoreText[player]);
    scoreTextWidth[player] = width;
    // Near the right edge the text moves left until 8 pixels remain free beyond its measured
    // width.
    if (scoreTextLeft[player] + width + 8 > BoardPixelWidth)
        scoreTextLeft[player] = (int16_t)(BoardPixelWidth - 8 - width);
}

bool AnimateScoreText(int player)
{
    int frame = scoreTextFrame[player];
    if (frame >= RiseFrames) return false;
    int start = scoreTextTop[player], left = scoreTextLeft[player];
    int top = start - rise[frame];
    // The strip reaches from the new top to 15 pixels below the previous one, covering both
    // places: in frame 2 it runs from start - 27 to start.
    int bottom = frame == 0 ? start + 12 : start - rise[frame - 1] + 15;
    MRect old = {(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)(left + scoreTextWidth[player])};
    CopyToView(player, &old);
    // Frame 35 only erases. The counter stays there, so later calls erase the same strip again and
    // report false.
    if (frame >= RiseFrames - 1) return false;
    // Each character twice from the same pen: the coloured face, then its black outline.
    const FontRecord *face = GetFont(ScoreTextFont), *outline = GetFont(ScoreOutlineFont);
    MPoint facePen = {(int16_t)top, (int16_t)left}, outlinePen = facePen;
    const int32_t *colour = scoreTextColour[player];
    SDLU_AcquireSurface(boardView[player]);
    for (const uint8_t *c = (const uint8_t *)scoreText[player]; *c; c++) {
        DrawCharFaded(face, *c, &facePen, colour[0], colour[1], colour[2], opacity[frame]);
        DrawCharFaded(outline, *c, &outlinePen, 0, 0, 0, opacity[frame]);
    }
    SDLU_ReleaseSurface(boardView[player]);
    int height = face->surface ? face->surface->h : 0;
    MRect drawn = {(int16_t)top, (int16_t)left, (int16_t)(top + height), facePen.h};
    InvalidateBoardRect(player, &drawn);
    scoreTextFrame[player]++;
    return true;
}
