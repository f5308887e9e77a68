// ending.cpp -- the ending after the last level (seven panning pages) and the scrolling credits.
#include "screens/ending.h"

#include "audio/sound.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/gamepad.h"
#include "video/keyboard.h"
#include "video/present.h"

enum {
    EndingMusic = 14,
    EndingFrames = 250,
    EndingStep = 4,     // raw ticks a frame: 15 frames a second
    PagePictureHeight = 730,
    PanRows = 250,      // the page picture's rows below the first 480
    MessageDelay = 20,  // frames before the first character fades in
    FullFade = 31,
    MessageFont = 251,  // the message lines and the badge heading
    BadgeFont = 257,    // '*' is the badge
    NameFont = 258,     // the credit lines of both screens
    CreditsPicture = 301,
    CreditsMusic = 12,
    CreditsFrames = 1500,
    CreditsStep = 3,    // raw ticks a frame: 20 frames a second
    CreditsStartRow = 450,
    CreditsHeadingFont = 250,
    BandLeft = 50,      // the credits scroll over columns 50..349
    BandWidth = 300,
    HeadingColumn = 50, // of the band: column 100 of the screen
    LineColumn = 70,
};

// The credit lines name what made the game: no invented people.
const char *const CreditsTable[CreditSections][CreditLines + 1] = {
    {"Programming", "The Fizzbane project", "", "", "", ""},
    {"Artwork", "Pictures, fonts and sounds:", "the Fizzbane resource generator",
     "Letter shapes: DejaVu fonts", "Music: written and played by",
     "the same generator"},
    {"Music", "Candy Meadow, Bubble Lane", "Sugar Rush, Lemon Fizz", "Cloud Ribbon",
     "Mint Drift", ""},
    {"Music", "Night Syrup", "Licorice Storm", "Cinder Toffee", "Bitter Cocoa",
     "Black Peppermint"},
    {"Music", "Fizzbane King", "Thanks For Playing", "Fizzbane", "Sweet Victory Waltz", ""},
    {"Source Port", "Fizzbane v3.0.0 in C++17", "for SDL2 on the desktop", "", "", ""},
    // The libraries the game links, each under the name its makers give it.
    {"Special Thanks", "SDL2 - window, input and sound", "libjpeg-turbo, libpng - pictures",
     "libxmp - music, Xlib - the X server", "ENet - the online game",
     "miniupnpc, libnatpmp - the router"},
    {"", "", "", "", "", ""},
};

// One page of the ending; the badge row is that of the 4:3 layout.
struct EndingPage {
    int picture;
    int16_t badgeRow, badgeColumn;
    bool panDown; // the window starts at the top of the picture and moves down
    int16_t spacing; // between credit lines
    const char *message[2];
};

static const EndingPage endingPages[EndingPages] = {
    {304, 230, 340, true, 40, {"Congratulations!", ""}},
    {305, 230, 30, false, 19, {"You've managed to vaporize all", "of the rampaging candies!"}},
    {306, 230, 30, true, 19, {"Your quick thinking and sharp", "reflexes have saved the day."}},
    {307, 30, 30, false, 19, {"", ""}},
    {308, 30, 340, true, 23, {"", ""}},
    {309, 230, 340, false, 19, {"", ""}},
    {310, 230, 30, false, 23, {"Thanks for playing Fizzbane!", ""}},
};

// ---------------------------------------------------------------- fades and layout

int CreditsFadeLevel(int row)
{
    if (row < 0 || row >= 480) return 0;
    int index = row / 4;
    if (index < 10 || index >= 110) return 0;
    if (index < 29) return index - 9;
    if (index <= 90) return 20;
    return 110 - index;
}

int FadeOpacity(int level) { return (level * 8) | (level >> 2); }

int BadgeLevel(int n)
{
    int m = n < 211 ? n - 10 : 241 - n;
    return m < 0 ? 0 : m > FullFade ? FullFade : m;
}

static int16_t CentredOn(int16_t left, int width, const FontRecord *font, const char *text)
{
    return (int16_t)(left + (width - TextWidth(font, text)) / 2);
}

void LayOutEndingPage(int page, EndingLayout *layout)
{
    const EndingPage &p = endingPages[page];
    const FontRecord *large = GetFont(MessageFont), *names = GetFont(NameFont);
    // In widescreen the badge moves 20 rows toward the middle, into the shown band.
    int16_t row = p.badgeRow;
    if (widescreen) row = (int16_t)(row >= 130 ? row - 20 : row + 20);
    layout->badge = {row, p.badgeColumn};
    // The message lines take the half of the screen the badge leaves free.
    int16_t top = (int16_t)(row >= 130 ? (widescreen ? 120 : 100) : (widescreen ? 380 : 300));
    for (int i = 0; i < 2; i++)
        layout->message[i] = {(int16_t)(top + 30 * i),
                              (int16_t)(320 - TextWidth(large, p.message[i]) / 2)};
    int badgeWidth = GetFont(BadgeFont)->width['*'];
    const char *const *section = CreditsTable[page];
    layout->heading = {(int16_t)(row + 45),
                       CentredOn(p.badgeColumn, badgeWidth, large, section[0])};
    int16_t left = 640;
    for (int i = 1; i <= CreditLines; i++) {
        int16_t h = CentredOn(p.badgeColumn, badgeWidth, names, section[i]);
        if (h < left) left = h;
    }
    for (int i = 1; i <= CreditLines; i++)
        layout->line[i - 1] = {(int16_t)(row + p.spacing * i + 65), left};
}

// ---------------------------------------------------------------- drawing

static void DrawFadedText(const FontRecord *font, const char *text, MPoint pen, int red,
                          int green, int blue, int opacity)
{
    for (const char *c = text; *c; c++)
        DrawCharFaded(font, (uint8_t)*c, &pen, red, green, blue, opacity);
}

// One character further each frame, each fading in over 31 frames, with a black shadow
// one pixel down and right.
static void DrawMessageLines(const EndingPage &p, int n, const EndingLayout *layout)
{
    const FontRecord *font = GetFont(MessageFont);
    int k = n - MessageDelay;
    for (int i = 0; i < 2; i++) {
        MPoint pen = layout->message[i];
        for (const char *c = p.message[i]; *c && k > 0; c++, k--) {
            int opacity = FadeOpacity(k < FullFade ? k : FullFade);
            MPoint shadow = {(int16_t)(pen.v + 1), (int16_t)(pen.h + 1)};
            DrawCharFaded(font, (uint8_t)*c, &shadow, 0, 0, 0, opacity);
            DrawCharFaded(font, (uint8_t)*c, &pen, 255, 255, 255, opacity);
        }
    }
}

void DrawEndingText(int page, int n, const EndingLayout *layout)
{
    DrawMessageLines(endingPages[page], n, layout);
    int m = BadgeLevel(n);
    if (m <= 0) return;
    MPoint pen = layout->badge;
    DrawCharFaded(GetFont(BadgeFont), '*', &pen, 255, 255, 255, FadeOpacity((m + 1) >> 1));
    const char *const *section = CreditsTable[page];
    int opacity = FadeOpacity(m);
    DrawFadedText(GetFont(MessageFont), section[0], layout->heading, 0, 0, 0, opacity);
    for (int i = 1; i <= CreditLines; i++)
        DrawFadedText(GetFont(NameFont), section[i], layout->line[i - 1], 0, 0, 0, opacity);
}

// False once the text lies below the band: everything after it does too.
static bool DrawCreditsLine(const FontRecord *font, const char *text, int row, int column)
{
    if (row >= 480) return false;
    int opacity = FadeOpacity(CreditsFadeLevel(row));
    if (row > 0 && opacity > 0)
        DrawFadedText(font, text, {(int16_t)row, (int16_t)column}, 255, 255, 0, opacity);
    return true;
}

// Sections 3 and 4 go on with the "Music" list of section 2, so they have no heading.
static bool DrawCreditsSection(int section, int *row)
{
    const char *const *texts = CreditsTable[section];
    if (section != 3 && section != 4) {
        if (!DrawCreditsLine(GetFont(CreditsHeadingFont), texts[0], *row + 25, HeadingColumn))
            return false;
        *row += 50;
    }
    for (int i = 1; i <= CreditLines; i++) {
        if (!*texts[i]) continue;
        if (!DrawCreditsLine(GetFont(NameFont), texts[i], *row, LineColumn)) return false;
        *row += 20;
    }
    return true;
}

void DrawCreditsText(SDL_Surface *work, int scroll)
{
    SDLU_AcquireSurface(work);
    int row = scroll;
    for (int section = 0; section < CreditSections; section++)
        if (!DrawCreditsSection(section, &row)) break;
    SDLU_ReleaseSurface(work);
}

// ---------------------------------------------------------------- the two screens

// Paces a screen's frames on the raw tick, pumping events; a late frame re-bases the
// schedule on now. True as soon as a click comes or the window is closed.
static bool WaitForFrame(int32_t *next, int step, uint32_t *presses, uint32_t padPresses)
{
    *next += step;
    if ((uint32_t)RawTicks() >= (uint32_t)*next) *next = RawTicks();
    for (;;) {
        // A pad has no pointer: any of its buttons pressed since the screen began counts.
        if (quitRequested || MouseClicked(presses) || padPressCount != padPresses) return true;
        if ((uint32_t)RawTicks() >= (uint32_t)*next) return false;
        IdleAndPump();
    }
}

static void ShowPageWindow(SDL_Surface *picture, int row)
{
    SDL_Rect window = {0, row, 640, 480};
    BlitToFrame(picture, &window, nullptr);
}

static void RunEndingPage(int page, SDL_Surface *picture, const EndingLayout *layout)
{
    const EndingPage &p = endingPages[page];
    SDLU_FillBlack(picture, nullptr);
    DrawPicture(picture, p.picture);
    int row = p.panDown ? 0 : PanRows;
    ShowPageWindow(picture, row);
    PresentFrame();
    FadeIn();
    int32_t next = RawTicks();
    uint32_t presses = mousePressCount, padPresses = padPressCount;
    for (int n = 0; n < EndingFrames; n++) {
        ShowPageWindow(picture, row);
        SDLU_AcquireSurface(FrameSurface);
        DrawEndingText(page, n, layout);
        SDLU_ReleaseSurface(FrameSurface);
        PresentFrame();
        row += p.panDown ? 1 : -1;
        if (WaitForFrame(&next, EndingStep, &presses, padPresses)) break;
    }
    FadeOut();
}

void RunEnding(void)
{
    Music_Start(EndingMusic);
    EndingLayout layouts[EndingPages];
    for (int page = 0; page < EndingPages; page++) LayOutEndingPage(page, &layouts[page]);
    SDL_Rect whole = {0, 0, 640, PagePictureHeight};
    SDL_Surface *picture = SDLU_InitSurface(&whole, 32);
    // Closing the window ends the ending too, not only the page.
    for (int page = 0; page < EndingPages && !quitRequested; page++)
        RunEndingPage(page, picture, &layouts[page]);
    SDL_FreeSurface(picture);
}

// The scroll, then the wait for a key or a click once every text has passed.
static void ScrollCredits(SDL_Surface *backdrop, SDL_Surface *work, const SDL_Rect *band)
{
    int32_t next = RawTicks();
    uint32_t presses = mousePressCount, padPresses = padPressCount;
    for (int frame = 0; frame < CreditsFrames; frame++) {
        BlitSurface(backdrop, nullptr, work, nullptr);
        DrawCreditsText(work, CreditsStartRow - frame);
        BlitToFrame(work, nullptr, band);
        PresentFrame();
        if (WaitForFrame(&next, CreditsStep, &presses, padPresses)) return;
    }
    while (!quitRequested && !AnyKeyHeld() && !MouseClicked(&presses)) {
        PresentFrame();
        IdleAndPump();
    }
}

void RunCredits(void)
{
    // Black first, so a missing picture leaves no trace of the menu behind the band.
    SDLU_FillBlack(FrameSurface, nullptr);
    DrawPicture(FrameSurface, CreditsPicture);
    PresentFrame();
    SDL_Rect band = {BandLeft, 0, BandWidth, 480}, size = {0, 0, BandWidth, 480};
    SDL_Surface *backdrop = SDLU_InitSurface(&size, 32);
    SDL_Surface *work = SDLU_InitSurface(&size, 32);
    BlitSurface(FrameSurface, &band, backdrop, nullptr);
    FadeIn();
    Music_Start(CreditsMusic);
    ScrollCredits(backdrop, work, &band);
    FadeOut();
    SDL_FreeSurface(backdrop);
    SDL_FreeSurface(work);
}
