// contact.cpp -- the contact sheet: every written picture at a glance with its number, for review.
#include <algorithm>
#include <cstdio>
#include <string>

#include "resgen/paint.h"
#include "resgen/resgen.h"

// Lays the previews in writtenPictures out on one sheet and writes it as a PNG into the review
// folder. Pictures are split into a grid of tiles and, below it, full-width strips, both sorted by
// number. The sheet's height is added up before anything is drawn, so the measuring and drawing
// steps must agree on every size.
static const int sheetWidth = 1600, tileWidth = 320, tileHeight = 262;

static void Label(Canvas &sheet, const WrittenPicture &p, int x, int y)
{
    char text[64];
    snprintf(text, sizeof text, "%d   %d x %d", p.number, p.w, p.h);
    TextStyle style;
    style.size = 13;
    style.top = style.bottom = Hex(0xFFE680);
    DrawText(sheet, text, (float)x, (float)y, style);
}

// A checkerboard behind each picture shows where it ends.
static void Backing(Canvas &sheet, int x, int y, int w, int h)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            BlendPixel(sheet, x + i, y + j, ((i / 8 + j / 8) & 1) ? Hex(0x505058) : Hex(0x3C3C44), 1);
}

// Font strips are wide and low: they are shown whole, wrapped over several lines.
static int StripHeight(const WrittenPicture &p)
{
    // Rounds up to whole lines of 1560 pixels: a width of 1560 gives 1 line, 1561 gives 2.
    int lines = (p.preview.w + sheetWidth - 41) / (sheetWidth - 40);
    return 26 + lines * (p.preview.h + 6) + 8;
}

// Advances by the same h + 6 per line as StripHeight; its 24 rows for the label against 26 + 8
// there leave a gap of 10 before the next strip.
static void DrawStrip(Canvas &sheet, const WrittenPicture &p, int y)
{
    Label(sheet, p, 20, y + 16);
    y += 24;
    for (int x = 0; x < p.preview.w; x += sheetWidth - 40) {
        int w = std::min(sheetWidth - 40, p.preview.w - x);
        Backing(sheet, 20, y, w, p.preview.h);
        Paste(sheet, Crop(p.preview, x, 0, w, p.preview.h), 20, y);
        y += p.preview.h + 6;
    }
}

static bool WriteContactSheet(const std::string &, const std::string &review)
{
    // These point into writtenPictures, which must not grow or shrink until the sheet is drawn.
    std::vector<const WrittenPicture *> tiles, strips;
    for (const WrittenPicture &p : writtenPictures)
        (p.preview.h <= 80 && p.preview.w > tileWidth ? strips : tiles).push_back(&p);
    auto byNumber = [](const WrittenPicture *a, const WrittenPicture *b) {
        return a->number < b->number;
    };
    std::sort(tiles.begin(), tiles.end(), byNumber);
    std::sort(strips.begin(), strips.end(), byNumber);
    int perRow = sheetWidth / tileWidth;
    // Rounds up to whole rows: 6 tiles at 5 per row take 2 rows, so 20 + 2 * 262 = 544.
    int height = 20 + (int)((tiles.size() + perRow - 1) / perRow) * tileHeight;
    for (const WrittenPicture *p : strips) height += StripHeight(*p);
    Canvas sheet = MakeCanvas(sheetWidth, height + 20, Hex(0x202028));
    for (size_t i = 0; i < tiles.size(); i++) {
        const WrittenPicture &p = *tiles[i];
        int x = (int)(i % perRow) * tileWidth + 10, y = 20 + (int)(i / perRow) * tileHeight;
        Label(sheet, p, x, y + 12);
        Backing(sheet, x, y + 22, p.preview.w, p.preview.h);
        Paste(sheet, p.preview, x, y + 22);
    }
    // Must match the grid part of height above, or the strips would overlap the tiles or run off
    // the sheet.
    int y = 20 + (int)((tiles.size() + perRow - 1) / perRow) * tileHeight;
    for (const WrittenPicture *p : strips) {
        DrawStrip(sheet, *p, y);
        y += StripHeight(*p);
    }
    return WritePNGFile(review + "/contact-sheet.png", sheet);
}

// Runs after every picture generator: the registry orders by name.
static GeneratorEntry contactEntry("~contact-sheet", WriteContactSheet);
