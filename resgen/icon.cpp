// icon.cpp -- the game's icon: picture 400 for the window, and the desktop icons at the usual sizes with their transparent corners.
#include <filesystem>
#include <string>
#include <system_error>

#include "resgen/paint.h"
#include "resgen/resgen.h"
#include "resgen/scenery.h"

enum { IconPicture = 400, WindowIconSize = 64, MasterSize = 512 };

// The desktop's icon theme looks for these sizes first.
static const int desktopSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The rounded tile's distance field at master size.
static float TileDistance(float x, float y)
{
    const float half = MasterSize / 2.0f;
    return SdBox(x, y, half, half, half - 20, half - 20, 84);
}

// A falling pair on a night-violet tile. Pixels outside the tile keep the tile's edge
// colour, so shrinking never pulls a dark fringe into the rim.
static Canvas PaintMaster(void)
{
    Canvas c = MakeCanvas(MasterSize, MasterSize, Hex(0x2A1448));
    FillVertical(c, {Hex(0x4A2880), Hex(0x2A1448), Hex(0x160A2C)});
    StarField(c, 60, 400, MasterSize * 0.9f, 0.8f);
    Glow(c, 256, 250, 230, Hex(0x7A4AC0), 0.35f);
    BigCandy(c, 256, 158, 96, 2);
    BigCandy(c, 256, 354, 96, 0);
    // A lighter rim just inside the tile's edge; the supersampling smooths it.
    for (int y = 0; y < MasterSize; y++)
        for (int x = 0; x < MasterSize; x++) {
            float d = TileDistance(x + 0.5f, y + 0.5f);
            if (d > -10 && d < -2) BlendPixel(c, x, y, Hex(0xB89AF0), 0.55f);
            if (d >= 0) c.at(x, y) = Hex(0x2A1448);
        }
    return c;
}

static GreyMap TileCoverage(int size)
{
    GreyMap m = MakeGreyMap(size, size, 0);
    const int samples = 4;
    float scale = (float)MasterSize / size;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float sum = 0;
            for (int j = 0; j < samples; j++)
                for (int i = 0; i < samples; i++)
                    sum += Coverage(TileDistance((x + (i + 0.5f) / samples) * scale,
                                                 (y + (j + 0.5f) / samples) * scale) / scale);
            m.at(x, y) = sum / (samples * samples);
        }
    return m;
}

static bool WriteIcon(const std::string &resources, const std::string &)
{
    Canvas master = PaintMaster();
    // The window's icon is read like every picture, without transparency: the tile
    // fills its square.
    if (!WritePNG(resources, IconPicture, Downscale(master, WindowIconSize, WindowIconSize)))
        return false;
    std::error_code error;
    std::filesystem::create_directories(resources + "/icons", error);
    for (int size : desktopSizes) {
        std::string path = resources + "/icons/fizzbane-" + std::to_string(size) + ".png";
        if (!WritePNGFileWithAlpha(path, Downscale(master, size, size), TileCoverage(size)))
            return false;
    }
    return true;
}

static GeneratorEntry iconEntry("icon", WriteIcon);
