// support.h -- shared test fixtures: a clock the test drives, scratch surfaces, resource folders.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <string>

#include "video/surface.h"

// Replaces SDL's millisecond counter; sleeping advances it, so waiting loops end.
namespace testclock {
void Install(uint32_t startMs = 0);
void Uninstall();
void Set(uint32_t ms);
void Advance(uint32_t ms);
uint32_t Now();
// Milliseconds at which RawTicks first reads the given tick.
uint32_t MsForTick(int32_t tick);
} // namespace testclock

// A 32-bit surface filled with one colour (0x00RRGGBB), freed by the caller.
SDL_Surface *MakeSurface32(int w, int h, uint32_t colour);
// An 8-bit grey-palette surface filled with one byte value.
SDL_Surface *MakeSurface8(int w, int h, uint8_t value);
uint32_t Pixel32At(SDL_Surface *s, int x, int y);
void SetPixel32(SDL_Surface *s, int x, int y, uint32_t colour);
uint8_t Pixel8At(SDL_Surface *s, int x, int y);
void SetPixel8(SDL_Surface *s, int x, int y, uint8_t value);
MRect MakeMRect(int top, int left, int bottom, int right);

// The run's scratch folder, which test_main makes once per run and removes at its end;
// the fixtures' folders are made inside it. A death test's child aborts before its
// fixtures clean up, and inherits the folder through the environment.
void MakeScratchFolder(void);
void RemoveScratchFolder(void);
// "<scratch folder>/<name>.XXXXXX", a pattern for mkdtemp.
std::string ScratchPattern(const char *name);
// The same place as a regular expression, for a child's path in a fatal message.
extern const char scratchRegex[];

// A fresh folder in the scratch folder, used as resourcePrefix while
// it lives; the previous prefix comes back and the folder is removed afterwards.
class TempResourceFolder {
  public:
    TempResourceFolder();
    ~TempResourceFolder();
    const std::string &path() const { return dir; }
    // Writes rgb (w*h*3 bytes) as PICT_<number>.png or .jpg.
    void WritePNG(int number, int w, int h, const uint8_t *rgb) const;
    void WriteJPEG(int number, int w, int h, const uint8_t *rgb) const;
    void WriteFile(const std::string &name, const void *data, size_t size) const;

  private:
    std::string dir;
    char savedPrefix[512];
};

// A fresh folder in the scratch folder as XDG_DATA_HOME while it lives, so
// the files kept between runs go there (the preferences folder is its "Fizzbane"); the
// previous value comes back and the folder is removed afterwards.
class TempDataHome {
  public:
    TempDataHome();
    ~TempDataHome();
    const std::string &path() const { return dir; }
    // The preferences folder, ending in a separator.
    std::string folder() const { return dir + "/Fizzbane/"; }

  private:
    std::string dir, saved;
    bool hadValue;
};

// A PNG picture of one colour (0xRRGGBB).
void WriteSolidPicture(const TempResourceFolder &folder, int number, int w, int h,
                       uint32_t colour);
// A font picture for the character set: every glyph solid black, glyphWidth wide and
// height - 1 rows tall, spacing 2, with its markers in the bottom row.
void WriteSolidFont(const TempResourceFolder &folder, int number, const char *set,
                    int glyphWidth, int height);

// A window, renderer and FrameSurface on SDL's current (dummy) video driver, as the
// shell makes them: 640 wide, 360 or 480 high as the widescreen setting asks.
void OpenTestWindow(void);
void CloseTestWindow(void);

// The exact text FatalError writes for a message, as a regular expression.
std::string FatalText(const std::string &message);
