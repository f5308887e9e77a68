// score.cpp -- the score display under each board: big glyphs and a number that counts up.
#include "game/score.h"

#include <cstdio>

#include "game/board.h"
#include "game/draw.h"
#include "graphics/blit.h"
#include "graphics/picture.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "video/present.h"

// Keeps a shown score that chases the real one and paints it in big glyphs. CountUpScore advances
// it at most once a tick and calls DrawScore, which composes label and digits on a strip shared by
// both players, then copies the strip to the frame. InitScoreDisplay has to run first, since
// without the strip DrawScore returns at once.
SDL_Surface *scoreSurface;
SDL_Surface *bigGlyphs;
SDL_Surface *bigGlyphMask;
int32_t scoreTime[2];

enum { ScoreWidth = 144, ScoreHeight = 32, GlyphWidth = 16, GlyphHeight = 32, DigitAdvance = 17 };

static void Replace(SDL_Surface **slot, SDL_Surface *fresh)
{
    // The slot owns its surface, so a repeated start-up frees the old one instead of leaking it.
    if (*slot) SDL_FreeSurface(*slot);
    *slot = fresh;
}

void InitScoreDisplay(void)
{
    PlaceBesideBoards(scoreRect, ScoreHeight, 0.89);
    Replace(&scoreSurface, CreateBoardStrip(ScoreHeight));
    Replace(&bigGlyphs, LoadPicture(203, 32));
    Replace(&bigGlyphMask, LoadPicture(204, 8));
    for (int p = 0; p < 2; p++) players[p].shownScore = players[p].score = scoreTime[p] = 0;
}

void CountUpScore(int player)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(scoreTime[player])) return;
    // Counted from now, not from the old due time, so a late frame takes one step and does not
    // rush to catch up.
    scoreTime[player] = GameTicks() + 1;
    if (s.shownScore >= s.score) return;
    int32_t behind = s.score - s.shownScore;
    // From 6000 behind: one step of 1525 leaves 4475, twenty of 175 leave 975, and thirty-nine of
    // 25 finish it.
    int32_t step = behind > 5000 ? 1525 : behind > 1000 ? 175 : 25;
    // The last step lands exactly on the score, even when the gap is smaller than the step.
    s.shownScore = step < behind ? s.shownScore + step : s.score;
    DrawScore(player);
}

// Glyph index in picture 203, or -1 for a character it lacks.
static int GlyphIndex(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c == '.') return 26;
    if (c >= '0' && c <= '9') return 27 + (c - '0');
    switch (c) {
    case '!': return 37;
    case '"': return 38;
    case '#': return 39;
    case '$': return 40;
    default: return -1;
    }
}

void DrawBigGlyph(char c, const MRect *r)
{
    int index = GlyphIndex(c);
    if (index < 0 || !bigGlyphs || !bigGlyphMask || !CurrentSurface()) return;
    // Glyphs lie side by side in one row: '7' has index 34 and starts at pixel 544.
    MRect glyph = {0, (int16_t)(GlyphWidth * index), GlyphHeight, (int16_t)(GlyphWidth * index + GlyphWidth)};
    // A picture or mask too small for the glyph draws nothing, which keeps the copy inside both.
    if (glyph.right > bigGlyphs->w || glyph.bottom > bigGlyphs->h || glyph.right > bigGlyphMask->w ||
        glyph.bottom > bigGlyphMask->h)
        return;
    CopyThroughMask(bigGlyphs, bigGlyphMask, CurrentSurface(), &glyph, &glyph, r);
}

static MRect GlyphCell(int left)
{
    MRect r = {0, (int16_t)left, GlyphHeight, (int16_t)(left + GlyphWidth)};
    return r;
}

void DrawScore(int player)
{
    if (!showScore[player] || players[player].control == Absent || !scoreSurface) return;
    char text[16];
    snprintf(text, sizeof text, "%d", players[player].shownScore);
    SDL_Rect corner = {0, 0, ScoreWidth, ScoreHeight};
    // Wipes the strip, which may still hold the other player's number.
    if (boardBackground[player]) BlitSurface(boardBackground[player], &corner, scoreSurface, &corner);
    SDLU_AcquireSurface(scoreSurface);
    MRect label = GlyphCell(2);
    // These characters select label glyphs 37 and 38, set edge to edge from pixel 2 to 34.
    DrawBigGlyph('!', &label);
    label = GlyphCell(18);
    DrawBigGlyph('"', &label);
    // Right-aligned: the last digit ends 2 pixels from the edge, each earlier one 17 further left.
    int count = 0;
    while (text[count]) count++;
    // For 250 the 0 goes at 126, the 5 at 109 and the 2 at 92; a sixth digit would start at 41,
    // just right of the label.
    for (int k = count - 1, left = ScoreWidth - 18; k >= 0; k--, left -= DigitAdvance) {
        MRect digit = GlyphCell(left);
        DrawBigGlyph(text[k], &digit);
    }
    SDLU_ReleaseSurface(scoreSurface);
    if (!FrameSurface) return;
    SDL_Rect to;
    BlitToFrame(scoreSurface, &corner, SDLRectFromMRect(&scoreRect[player], &to));
}
