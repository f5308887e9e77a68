// changes.cpp -- which parts of the frame changed since it was last shown.
#include "video/changes.h"

#include <cstdint>
#include <cstring>

// The frame is compared in tiles: fine enough that a falling pair costs little to show,
// coarse enough that a busy frame makes few rectangles.
enum {
    FrameWidth = 640,
    FrameHeight = 480,
    TileWidth = 16,
    TileHeight = 8,
    TileColumns = FrameWidth / TileWidth,
    TileRows = FrameHeight / TileHeight
};

static uint32_t shownFrame[FrameWidth * FrameHeight]; // the frame as last shown
static bool shownValid;                               // shownFrame can be compared with
static SDL_Rect limits[MaxFrameLimits];               // where the next collection looks
static int limitCount = -1;                           // their number; -1 looks everywhere
static bool limitsWhole;                              // they are reported without a look

void ForgetShownFrame(void) { shownValid = false; }

void LimitNextFrameChanges(const SDL_Rect *areas, int count)
{
    // Dropping areas past the table would hide their changes: then look everywhere.
    limitCount = count <= MaxFrameLimits ? count : -1;
    for (int i = 0; i < limitCount; i++) limits[i] = areas[i];
    limitsWhole = false;
}

void TakeNextFrameChangesWhole(const SDL_Rect *areas, int count)
{
    LimitNextFrameChanges(areas, count);
    limitsWhole = limitCount >= 0;
}

static const uint32_t *FrameRow(const SDL_Surface *frame, int y)
{
    return (const uint32_t *)((const uint8_t *)frame->pixels + (size_t)y * frame->pitch);
}

static void KeepArea(const SDL_Surface *frame, const SDL_Rect &area)
{
    for (int y = area.y; y < area.y + area.h; y++)
        memcpy(&shownFrame[y * FrameWidth + area.x], FrameRow(frame, y) + area.x,
               (size_t)area.w * 4);
}

// Marks the tiles of row y that differ from the shown copy, and updates the copy.
static void CompareRow(const SDL_Surface *frame, const SDL_Rect &area, int y,
                       bool dirty[TileColumns])
{
    const uint32_t *now = FrameRow(frame, y);
    uint32_t *shown = &shownFrame[y * FrameWidth];
    int left = area.x, right = area.x + area.w;
    if (memcmp(now + left, shown + left, (size_t)(right - left) * 4) == 0) return;
    for (int c = left / TileWidth; c * TileWidth < right; c++) {
        int x0 = c * TileWidth > left ? c * TileWidth : left;
        int x1 = (c + 1) * TileWidth < right ? (c + 1) * TileWidth : right;
        size_t bytes = (size_t)(x1 - x0) * 4;
        if (memcmp(now + x0, shown + x0, bytes) == 0) continue;
        memcpy(shown + x0, now + x0, bytes);
        dirty[c] = true;
    }
}

static SDL_Rect Clip(int x0, int y0, int x1, int y1, const SDL_Rect &area)
{
    if (x0 < area.x) x0 = area.x;
    if (y0 < area.y) y0 = area.y;
    if (x1 > area.x + area.w) x1 = area.x + area.w;
    if (y1 > area.y + area.h) y1 = area.y + area.h;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Adds one run of changed tiles, joining it to the run of the same columns just above.
static int AddRun(SDL_Rect *changes, int count, const SDL_Rect &run)
{
    if (count > MaxFrameChanges) return count; // past the table: the whole area goes
    for (int i = 0; i < count; i++) {
        SDL_Rect &r = changes[i];
        if (r.x == run.x && r.w == run.w && r.y + r.h == run.y) {
            r.h += run.h;
            return count;
        }
    }
    if (count < MaxFrameChanges) changes[count] = run;
    return count + 1;
}

// Adds the changed runs of tiles within `area` to the `count` already collected.
static int CollectIn(const SDL_Surface *frame, const SDL_Rect &area, SDL_Rect *changes, int count)
{
    for (int tileRow = area.y / TileHeight; tileRow * TileHeight < area.y + area.h; tileRow++) {
        bool dirty[TileColumns] = {};
        int top = tileRow * TileHeight, bottom = top + TileHeight;
        for (int y = top > area.y ? top : area.y; y < bottom && y < area.y + area.h; y++)
            CompareRow(frame, area, y, dirty);
        for (int c = 0; c < TileColumns; c++) {
            if (!dirty[c]) continue;
            int end = c;
            while (end < TileColumns && dirty[end]) end++;
            SDL_Rect run = Clip(c * TileWidth, top, end * TileWidth, bottom, area);
            count = AddRun(changes, count, run);
            c = end;
        }
    }
    return count;
}

int CollectFrameChanges(const SDL_Surface *frame, const SDL_Rect &area, SDL_Rect *changes)
{
    int limited = limitCount;
    limitCount = -1;
    if (!shownValid) {
        KeepArea(frame, area);
        shownValid = true;
        changes[0] = area;
        return 1;
    }
    int count = 0;
    if (limited < 0) count = CollectIn(frame, area, changes, 0);
    for (int i = 0; i < limited; i++) {
        SDL_Rect part;
        if (!SDL_IntersectRect(&limits[i], &area, &part)) continue;
        if (!limitsWhole) {
            count = CollectIn(frame, part, changes, count);
            continue;
        }
        KeepArea(frame, part);
        changes[count++] = part; // at most MaxFrameLimits: within the table
    }
    if (count > MaxFrameChanges) {
        // Runs past the table were not kept: the whole area covers them.
        changes[0] = area;
        count = 1;
    }
    return count;
}
