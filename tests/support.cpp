// support.cpp -- shared test fixtures: a clock the test drives, scratch surfaces, resource folders.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <vector>

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/present.h"

#include <stb_image_write.h>

namespace testclock {
// One counter is the whole clock. The time source reads it and a sleep adds to it, so a wait
// returns at once with its time already passed; Set and Advance write the same counter.
static uint32_t nowMs;
static uint32_t ReadFake(void) { return nowMs; }
static void SleepFake(uint32_t ms) { nowMs += ms ? ms : 1; }
void Install(uint32_t startMs)
{
    nowMs = startMs;
    SetTimeSource(ReadFake, SleepFake);
}
void Uninstall() { SetTimeSource(nullptr, nullptr); }
void Set(uint32_t ms) { nowMs = ms; }
void Advance(uint32_t ms) { nowMs += ms; }
uint32_t Now() { return nowMs; }
uint32_t MsForTick(int32_t tick)
{
    // Starts up to two milliseconds early, because the float product in the loop may round
    // differently from this division. For tick 3, 3 / 0.06 = 50 gives a start of 48; 48 and 49
    // read as tick 2, and 50 is returned.
    uint32_t ms = (uint32_t)((double)tick / 0.06) - 2;
    // For tick 0 the subtraction wraps below zero, which shows as a negative signed value.
    if ((int32_t)ms < 0) ms = 0;
    while ((int32_t)((float)ms * 0.06f) < tick) ms++;
    return ms;
}
} // namespace testclock

SDL_Surface *MakeSurface32(int w, int h, uint32_t colour)
{
    SDL_Rect r = {0, 0, w, h};
    SDL_Surface *s = SDLU_InitSurface(&r, 32);
    SDL_FillRect(s, nullptr, colour);
    return s;
}

SDL_Surface *MakeSurface8(int w, int h, uint8_t value)
{
    SDL_Rect r = {0, 0, w, h};
    SDL_Surface *s = SDLU_InitSurface(&r, 8);
    SDL_FillRect(s, nullptr, value);
    return s;
}

uint32_t Pixel32At(SDL_Surface *s, int x, int y)
{
    // The pitch counts bytes and may exceed w * 4, so the row is found on a byte pointer before
    // the cast. Neither the clip nor the bounds are checked.
    return ((uint32_t *)((uint8_t *)s->pixels + y * s->pitch))[x];
}

void SetPixel32(SDL_Surface *s, int x, int y, uint32_t colour)
{
    ((uint32_t *)((uint8_t *)s->pixels + y * s->pitch))[x] = colour;
}

uint8_t Pixel8At(SDL_Surface *s, int x, int y) { return ((uint8_t *)s->pixels)[y * s->pitch + x]; }

void SetPixel8(SDL_Surface *s, int x, int y, uint8_t value)
{
    ((uint8_t *)s->pixels)[y * s->pitch + x] = value;
}

MRect MakeMRect(int top, int left, int bottom, int right)
{
    MRect r = {(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right};
    return r;
}

static const char scratchVariable[] = "FIZZ_TEST_SCRATCH";
static bool scratchOwned; // made by this process, not inherited from a parent
const char scratchRegex[] = "/tmp/fizztests\\.[A-Za-z0-9]+/";

void MakeScratchFolder(void)
{
    // A name already set comes from a parent process. The child then shares that folder and, with
    // scratchOwned still false, leaves its removal to the parent.
    if (getenv(scratchVariable)) return;
    char pattern[] = "/tmp/fizztests.XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("MakeScratchFolder: mkdtemp");
        exit(1);
    }
    // setenv copies the text, so the local array may go out of scope.
    setenv(scratchVariable, pattern, 1);
    scratchOwned = true;
}

void RemoveScratchFolder(void)
{
    if (!scratchOwned) return;
    std::error_code ignored;
    // The error_code form does not throw for a file system error, so a folder that cannot be
    // removed does not fail the run.
    std::filesystem::remove_all(getenv(scratchVariable), ignored);
}

std::string ScratchPattern(const char *name)
{
    const char *scratch = getenv(scratchVariable);
    return std::string(scratch ? scratch : "/tmp") + "/" + name + ".XXXXXX";
}

static std::string MakeFolder(const char *name)
{
    std::string pattern = ScratchPattern(name);
    // mkdtemp writes the chosen name over the X's in place, so afterwards pattern is the path of
    // the real folder.
    if (!mkdtemp(pattern.data())) {
        perror("test fixture: mkdtemp");
        abort();
    }
    return pattern;
}

TempDataHome::TempDataHome()
{
    const char *old = getenv("XDG_DATA_HOME");
    // Kept apart from the text because a variable set to nothing must come back empty, while one
    // that was not set must be unset again.
    hadValue = old != nullptr;
    // Copied before setenv below, which may invalidate the pointer getenv returned.
    if (old) saved = old;
    dir = MakeFolder("fizzhome");
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
}

TempDataHome::~TempDataHome()
{
    if (hadValue)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TempResourceFolder::TempResourceFolder()
{
    dir = MakeFolder("fizzres");
    // Folders may nest as long as they end in the reverse order of their making, as locals do;
    // otherwise an older prefix would come back too early.
    memcpy(savedPrefix, resourcePrefix, sizeof savedPrefix);
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s/", dir.c_str());
}

TempResourceFolder::~TempResourceFolder()
{
    memcpy(resourcePrefix, savedPrefix, sizeof savedPrefix);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void TempResourceFolder::WritePNG(int number, int w, int h, const uint8_t *rgb) const
{
    std::string name = dir + "/PICT_" + std::to_string(number) + ".png";
    stbi_write_png_compression_level = 1; // fixture pictures are thrown away; write them fast
    // The last argument is the row length in bytes: the rows are packed with no padding.
    stbi_write_png(name.c_str(), w, h, 3, rgb, w * 3);
}

void TempResourceFolder::WriteJPEG(int number, int w, int h, const uint8_t *rgb) const
{
    std::string name = dir + "/PICT_" + std::to_string(number) + ".jpg";
    // Even at quality 100 JPEG is lossy, so a reader may get slightly different pixels from those
    // in rgb.
    stbi_write_jpg(name.c_str(), w, h, 3, rgb, 100);
}

void TempResourceFolder::WriteFile(const std::string &name, const void *data, size_t size) const
{
    FILE *f = fopen((dir + "/" + name).c_str(), "wb");
    if (size) fwrite(data, 1, size, f); // an empty file may come with no data pointer
    fclose(f);
}

std::string FatalText(const std::string &message)
{
    // The fixed sentence is escaped together with the message. The message must be plain text: a
    // pattern such as scratchRegex passed in here would match only its own characters.
    std::string text = "Sorry, a critical error has occurred. Please report the following "
                       "error message:\n    " +
                       message + "\n";
    // Escape every character a regular expression would read as an operator.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // In the replacement $& stands for the matched character, so "a.b (1)" becomes "a\.b \(1\)".
    return std::regex_replace(text, special, R"(\$&)");
}

void WriteSolidPicture(const TempResourceFolder &folder, int number, int w, int h,
                       uint32_t colour)
{
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = (uint8_t)(colour >> 16);
        rgb[i + 1] = (uint8_t)(colour >> 8);
        rgb[i + 2] = (uint8_t)colour;
    }
    folder.WritePNG(number, w, h, rgb.data());
}

void WriteSolidFont(const TempResourceFolder &folder, int number, const char *set,
                    int glyphWidth, int height)
{
    // A cell is one marker column, the glyph and the spacing. With "AB" and glyphs 4 wide, step is
    // 7 and the picture 16 wide; the markers stand at columns 2 and 9, the glyphs fill 4 to 7 and
    // 11 to 14.
    const int spacing = 2, n = (int)strlen(set), step = 1 + glyphWidth + spacing;
    const int w = spacing + n * step;
    std::vector<uint8_t> rgb((size_t)w * height * 3, 255);
    auto black = [&](int x, int y) { memset(&rgb[((size_t)y * w + x) * 3], 0, 3); };
    for (int i = 0; i < n; i++) {
        int marker = spacing + i * step;
        // The glyph rows below stop before this bottom row, so its only black pixels are the
        // markers.
        black(marker, height - 1);
        for (int y = 0; y < height - 1; y++)
            for (int x = 0; x < glyphWidth; x++) black(marker + 1 + spacing / 2 + x, y);
    }
    folder.WritePNG(number, w, height, rgb.data());
}

void OpenTestWindow(void)
{
    OpenGameWindow(640, widescreen ? 360 : 480, false, ChooseTheWay);
    // The frame keeps 480 rows under either setting; only the window's height follows widescreen.
    // The masks give the 0x00RRGGBB layout without alpha.
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ApplyScalingSettings();
}

void CloseTestWindow(void)
{
    CloseGameWindow();
    if (FrameSurface) SDL_FreeSurface(FrameSurface);
    // Cleared so that a later close does not free the same surface again.
    FrameSurface = nullptr;
}
