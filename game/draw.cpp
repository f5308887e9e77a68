// draw.cpp -- board drawing: the cells and view surfaces, candy pictures, the dirty map and presenting.
#include "game/draw.h"

#include <cstring>

#include "game/board.h"
#include "graphics/blit.h"
#include "graphics/picture.h"
#include "screens/match.h"
#include "video/present.h"

// Paints the settled cells into boardCells, copies them to boardView, where animations are drawn
// on top, and sends the changed part of boardView to the frame. The cell painters work on
// CurrentSurface(), so a caller acquires the wanted surface first and releases it afterwards.
// Copies to the view mark cells in the dirty map; PresentBoard blits the rectangle around the
// marks and clears them. GatherCopyToView only notes pixels, so FlushCopiesToView has to run
// before anything new is drawn over them and before PresentBoard.
SDL_Surface *boardCells[2];
SDL_Surface *boardView[2];
SDL_Surface *boardBackground[2];
SDL_Surface *tintMask;
SDL_Surface *blastSheet;
SDL_Surface *blastWeights;

const uint8_t candyTextColour[9][3] = {
    {0, 0, 0},       {107, 214, 255}, {107, 239, 107}, {255, 148, 255}, {255, 115, 148},
    {255, 255, 123}, {255, 173, 107}, {247, 181, 247}, {165, 165, 165},
};

// Cells to copy to the frame at the next PresentBoard, column-major like the board.
static uint8_t dirtyCells[2][BoardCells];
// Set at a board's first invalidation; until then there is nothing to present.
static bool boardTouched[2];
// Pixels of boardView to copy again from boardCells, gathered by GatherCopyToView: one
// bit per pixel, a row of bits per pixel row.
enum { CopyMaskWords = (BoardPixelWidth + 63) / 64 };
static uint64_t pendingCopies[2][BoardPixelHeight][CopyMaskWords];
// Lets FlushCopiesToView return at once when nothing was gathered.
static bool copiesPending[2];

// Indexed by look - 28: look 29 shows picture 17, look 31 picture 18.
static const int8_t bouncePictures[8] = {0, 17, 0, 18, 0, 17, 0, 18};

// The slot takes over the fresh surface and frees the one it held, so one surface must never sit
// in two slots. A null surface simply empties the slot.
static void ReplaceSurface(SDL_Surface **slot, SDL_Surface *fresh)
{
    if (*slot) SDL_FreeSurface(*slot);
    *slot = fresh;
}

void CreateBoardSurfaces(void)
{
    SDL_Rect r = {0, 0, BoardPixelWidth, BoardPixelHeight};
    for (int p = 0; p < 2; p++) {
        ReplaceSurface(&boardCells[p], SDLU_InitSurface(&r, 32));
        ReplaceSurface(&boardView[p], SDLU_InitSurface(&r, 32));
    }
}

void LoadBoardPictures(void)
{
    ReplaceSurface(&boardBackground[0], LoadPicture(1000, 32));
    SDL_Surface *right = LoadPicture(1005, 32);
    // The fallback loads picture 1000 a second time: if both slots shared one surface, the next
    // load would free it twice.
    ReplaceSurface(&boardBackground[1], right ? right : LoadPicture(1000, 32));
    ReplaceSurface(&zoradSheet, LoadPicture(200, 32));
    ReplaceSurface(&zoradMask, LoadPicture(201, 8));
    ReplaceSurface(&tintMask, LoadPicture(202, 8));
    ReplaceSurface(&blastSheet, LoadPicture(205, 32));
    ReplaceSurface(&blastWeights, LoadPicture(206, 32));
}

// With boardTouched false, PresentBoard does nothing until the next invalidation.
void ClearDirtyMaps(void)
{
    for (int p = 0; p < 2; p++) {
        for (int i = 0; i < BoardCells; i++) dirtyCells[p][i] = 0;
        boardTouched[p] = false;
    }
}

void PlaceBesideBoards(MRect rects[2], int height, double down)
{
    static const double across[2] = {0.16, 0.84};
    for (int p = 0; p < 2; p++) {
        rects[p] = {0, 0, (int16_t)height, BoardPixelWidth};
        PlaceMRect(&rects[p], across[p], down);
    }
}

// No pointer to the strip is kept here; it belongs to the caller.
SDL_Surface *CreateBoardStrip(int height)
{
    SDL_Rect r = {0, 0, BoardPixelWidth, height};
    SDL_Surface *strip = SDLU_InitSurface(&r, 32);
    DrawPicture(strip, 1000);
    return strip;
}

// One cell less than the surfaces, because the hidden row has no place on the screen.
void PlaceBoards(void) { PlaceBesideBoards(boardRect, BoardPixelHeight - CellSize, 0.5); }

// Also false for a surface that is not loaded, so the drawing functions that check it skip the
// picture instead of reading from null.
static bool Holds(const SDL_Surface *s, const MRect *r)
{
    return s && r->top >= 0 && r->left >= 0 && r->bottom <= s->h && r->right <= s->w;
}

// The sheet has a row for each kind, starting at 1, and a column for each picture: kind 3, picture
// 2 gives top 48, left 48, bottom 72, right 72. The rectangle is written even when the result is
// false.
bool ZoradPictureRect(int kind, int picture, MRect *out)
{
    *out = {(int16_t)(CellSize * (kind - 1)), (int16_t)(CellSize * picture),
            (int16_t)(CellSize * kind), (int16_t)(CellSize * (picture + 1))};
    return Holds(zoradSheet, out);
}

// Connection bits and blink looks are picture numbers already and pass through; bounce looks go
// through the table, and a candy marked to vaporize shows picture 0.
int LookPicture(int look)
{
    if (look >= LookBounceFirst && look <= LookBounceLast) return bouncePictures[look - LookBounceFirst];
    if (look == LookVaporize) return 0;
    return look;
}

bool ZoradSpriteRect(int kind, int picture, MRect *out)
{
    return kind > 0 && ZoradPictureRect(kind, picture, out) && Holds(zoradMask, out);
}

void DrawZorad(int kind, int picture, const MRect *r)
{
    MRect sprite;
    if (ZoradSpriteRect(kind, picture, &sprite)) DrawSprite(&sprite, r);
}

// Replaces the whole cell: background, candy, then the decal. An overlay of 0xF6 means decal 6 at
// strength 0xF0; the decal's picture comes from sheet row 8 and its weights from row 9, while the
// candy's own tint mask bounds it. Kind 0 leaves just the background.
void DrawCell(int player, const MRect *r, int kind, int picture, int overlay)
{
    RestoreCellBackground(player, r);
    DrawZorad(kind, picture, r);
    int decal = overlay & 0x0F;
    if (decal == 0 || kind <= 0) return;
    MRect candy, decalPicture, decalWeights;
    if (!ZoradPictureRect(kind, picture, &candy) || !Holds(tintMask, &candy)) return;
    if (!ZoradPictureRect(8, decal, &decalPicture) || !ZoradPictureRect(9, decal, &decalWeights))
        return;
    SDL_Surface *here = CurrentSurface();
    BlendThroughMasks(here, zoradSheet, tintMask, zoradSheet, here, r, &decalPicture, &candy,
                      &decalWeights, r, overlay & 0xF0);
}

// Lays no background itself but blends over what is there, so a cell drawn twice without restoring
// it would mix with its old picture. The weights lie in the sheet row below the picture.
void DrawSeeThroughCell(const MRect *r, int shimmerColumn)
{
    MRect picture, weights;
    if (!ZoradPictureRect(SeeThrough, shimmerColumn, &picture) ||
        !ZoradPictureRect(SeeThrough + 1, shimmerColumn, &weights))
        return;
    SDL_Surface *here = CurrentSurface();
    BlendThroughWeightMap(here, zoradSheet, zoradSheet, here, r, &picture, &weights, r);
}

void RestoreCellBackground(int player, const MRect *r)
{
    // The background picture starts at row 1. A rectangle that ends at 24 or higher up lies wholly
    // in the hidden row and has nothing to restore.
    if (r->bottom < CellSize + 1 || !boardBackground[player]) return;
    MRect to = *r;
    // Cuts off the hidden part of a larger rectangle, such as the whole board, so that the shifted
    // source cannot start above the picture.
    if (to.top < CellSize) to.top = CellSize;
    MRect from = to;
    OffsetMRect(&from, 0, -CellSize);
    SDL_Rect source, dest;
    BlitSurface(boardBackground[player], SDLRectFromMRect(&from, &source), CurrentSurface(),
                SDLRectFromMRect(&to, &dest));
}

void TintZorad(const MRect *r, int kind, int picture, int red, int green, int blue, int weight)
{
    MRect mask;
    if (kind > 0 && ZoradPictureRect(kind, picture, &mask) && Holds(tintMask, &mask))
        TintThroughMask(tintMask, CurrentSurface(), &mask, r, red, green, blue, weight);
}

void DrawBoardCell(int player, int column, int row)
{
    const Board &b = boards[player];
    int i = CellIndex(column, row);
    MRect r = CellRect(column, row);
    if (b.kind[i] == SeeThrough) {
        RestoreCellBackground(player, &r);
        DrawSeeThroughCell(&r, 0);
    } else {
        DrawCell(player, &r, b.kind[i], LookPicture(b.look[i]), b.overlay[i]);
    }
}

// The copy also wipes any animation drawn over this cell in the view.
void RedrawCell(int player, int column, int row)
{
    SDLU_AcquireSurface(boardCells[player]);
    DrawBoardCell(player, column, row);
    SDLU_ReleaseSurface(boardCells[player]);
    MRect r = CellRect(column, row);
    CopyToView(player, &r);
}

// Does not look at the cell's kind: the caller has to know that it holds a see-through candy.
void RedrawSeeThroughCell(int player, int column, int row, int shimmerColumn)
{
    MRect cell = CellRect(column, row);
    SDLU_AcquireSurface(boardCells[player]);
    RestoreCellBackground(player, &cell);
    DrawSeeThroughCell(&cell, shimmerColumn);
    SDLU_ReleaseSurface(boardCells[player]);
    CopyToView(player, &cell);
}

// Cells and view share the same coordinates, so one rectangle serves as source and destination.
void CopyToView(int player, const MRect *r)
{
    SDL_Rect source, dest;
    SDLRectFromMRect(r, &source);
    dest = source;
    BlitSurface(boardCells[player], &source, boardView[player], &dest);
    InvalidateBoardRect(player, r);
}

static int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// Overlapping rectangles merge in the mask, so a pixel noted several times is copied once. The
// cells are marked dirty here, before the pixels move.
void GatherCopyToView(int player, const MRect *r)
{
    int left = Clamp(r->left, 0, BoardPixelWidth), right = Clamp(r->right, 0, BoardPixelWidth);
    int top = Clamp(r->top, 0, BoardPixelHeight), bottom = Clamp(r->bottom, 0, BoardPixelHeight);
    if (left >= right || top >= bottom) return;
    uint64_t bits[CopyMaskWords] = {};
    // Pixel 70 becomes bit 6 of word 1.
    for (int x = left; x < right; x++) bits[x / 64] |= (uint64_t)1 << (x % 64);
    for (int y = top; y < bottom; y++)
        for (int w = 0; w < CopyMaskWords; w++) pendingCopies[player][y][w] |= bits[w];
    InvalidateBoardRect(player, r);
    copiesPending[player] = true;
}

// Copies each run of marked pixels of one row and clears the marks.
static void CopyMarkedRun(int player, int y)
{
    // Steps through the pixels as 32-bit values, which relies on the depth given in
    // CreateBoardSurfaces; the pitch counts bytes.
    const uint32_t *from = (const uint32_t *)((const uint8_t *)boardCells[player]->pixels +
                                              (size_t)y * boardCells[player]->pitch);
    uint32_t *to = (uint32_t *)((uint8_t *)boardView[player]->pixels + (size_t)y * boardView[player]->pitch);
    for (int w = 0; w < CopyMaskWords; w++) {
        uint64_t bits = pendingCopies[player][y][w];
        while (bits) {
            int start = __builtin_ctzll(bits);
            // The lowest zero bit above the run gives its length: for bits 4 to 6, start is 4, the
            // shifted word is 0b111 and the length 3.
            uint64_t rest = ~(bits >> start);
            // The rest is 0 only for a full word, where counting its trailing zeros would be
            // undefined.
            int length = rest ? __builtin_ctzll(rest) : 64 - start;
            memcpy(to + w * 64 + start, from + w * 64 + start, (size_t)length * 4);
            // Drops the run just copied. One that reaches bit 63 leaves nothing, and is handled
            // apart because a shift by 64 is undefined.
            bits &= length + start >= 64 ? 0 : ~(((uint64_t)1 << (start + length)) - 1);
        }
        pendingCopies[player][y][w] = 0;
    }
}

void FlushCopiesToView(int player)
{
    if (!copiesPending[player]) return;
    copiesPending[player] = false;
    if (!boardCells[player] || !boardView[player]) return;
    for (int y = 0; y < BoardPixelHeight; y++) CopyMarkedRun(player, y);
}

// Marks each cell the rectangle touches, even in part. The right and bottom edges are exclusive
// and rounded up: left 20, right 30 gives columns 0 and 1.
void InvalidateBoardRect(int player, const MRect *r)
{
    int firstColumn = Clamp(r->left / CellSize, 0, BoardColumns - 1);
    int endColumn = Clamp((r->right + CellSize - 1) / CellSize, 0, BoardColumns);
    int firstRow = Clamp(r->top / CellSize, 0, BoardRows - 1);
    int endRow = Clamp((r->bottom + CellSize - 1) / CellSize, 0, BoardRows);
    for (int c = firstColumn; c < endColumn; c++)
        for (int row = firstRow; row < endRow; row++) dirtyCells[player][CellIndex(c, row)] = 1;
    boardTouched[player] = true;
}

void PresentBoard(int player)
{
    // Returns before any mark is cleared, so changes made while a board is not shown are still
    // waiting when it is.
    if (players[player].control == Absent || !showBoard[player] || !boardTouched[player]) return;
    MRect changed = {0, 0, 0, 0};
    bool any = false;
    for (int c = 0; c < BoardColumns; c++) {
        for (int row = 0; row < BoardRows; row++) {
            uint8_t &mark = dirtyCells[player][CellIndex(c, row)];
            if (!mark) continue;
            mark = 0;
            if (row == 0) continue; // the hidden row is never shown
            MRect cell = CellRect(c, row);
            // One rectangle spans all marks. Unchanged cells in between are copied too, which
            // costs time but alters nothing, as the view holds their current picture.
            if (any)
                UnionMRect(&changed, &cell, &changed);
            else
                changed = cell;
            any = true;
        }
    }
    if (!any || !FrameSurface) return;
    MRect onScreen = changed;
    // boardRect starts at row 1, which lies 24 pixels down in the view, hence the cell taken off.
    OffsetMRect(&onScreen, boardRect[player].left, boardRect[player].top - CellSize);
    SDL_Rect source, dest;
    BlitToFrame(boardView[player], SDLRectFromMRect(&changed, &source),
                SDLRectFromMRect(&onScreen, &dest));
}

void RedrawBoard(int player)
{
    SDLU_AcquireSurface(boardCells[player]);
    for (int row = 0; row < BoardRows; row++)
        for (int c = 0; c < BoardColumns; c++) DrawBoardCell(player, c, row);
    SDLU_ReleaseSurface(boardCells[player]);
    MRect whole = {0, 0, BoardPixelHeight, BoardPixelWidth};
    CopyToView(player, &whole);
}

// Shows the board without its candies but leaves the layers alone, so RedrawBoard brings them
// back. The hidden row keeps its pixels.
void RestoreWholeBoard(int player)
{
    MRect whole = {0, 0, BoardPixelHeight, BoardPixelWidth};
    SDLU_AcquireSurface(boardCells[player]);
    RestoreCellBackground(player, &whole);
    SDLU_ReleaseSurface(boardCells[player]);
    CopyToView(player, &whole);
}
