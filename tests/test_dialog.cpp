// test_dialog.cpp -- the dialog host and its five kinds: box tables, border, text colours, and whole dialogs on a scripted clock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "fakerouter.h"
#include "game/combo.h"
#include "graphics/font.h"
#include "match_fixture.h"
#include "net/portmap.h"
#include "net/transport.h"
#include "prefs/address.h"
#include "prefs/prefs.h"
#include "screens/dialog.h"
#include "screens/dialogs.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "screens/netdialogs.h"
#include "screens/online.h"
#include "screens/records.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"
#include "virtualpad.h"

namespace {

// ---------------------------------------------------------------- pure parts

TEST(DialogBox, TablesGiveTheBoxOfEachFrame)
{
    struct Case {
        int kind;
        bool closing;
        int frame;
        MRect box;
    } cases[] = {
        {ControlsDialog, false, 0, {229, 290, 251, 350}},
        {ControlsDialog, false, 7, {129, 65, 351, 575}},  // the widest overshoot
        {ControlsDialog, false, 18, {108, 80, 372, 560}},
        {ControlsDialog, true, 0, {119, 100, 361, 540}},
        {ControlsDialog, true, 18, {218, 280, 262, 360}},
        {PauseDialog, false, 0, {230, 290, 250, 350}},
        {PauseDialog, false, 12, {124, 92, 356, 548}},
        {PauseDialog, false, 18, {120, 80, 360, 560}},
        {PauseDialog, true, 9, {175, 190, 305, 450}},
        {NameDialog, false, 18, {120, 80, 360, 560}}, // every other kind shares one table
        {ContinueDialog, true, 0, {130, 100, 350, 540}},
        {VideoDialog, false, 4, {160, 90, 320, 550}},
        {VideoDialog, true, 19, {220, 280, 260, 360}}, // past the end: the last frame
    };
    for (const Case &c : cases) {
        MRect r = DialogBoxRect(c.kind, c.closing, c.frame);
        EXPECT_EQ(r.top, c.box.top) << c.kind << " " << c.closing << " " << c.frame;
        EXPECT_EQ(r.left, c.box.left) << c.kind << " " << c.closing << " " << c.frame;
        EXPECT_EQ(r.bottom, c.box.bottom) << c.kind << " " << c.closing << " " << c.frame;
        EXPECT_EQ(r.right, c.box.right) << c.kind << " " << c.closing << " " << c.frame;
    }
}

TEST(DialogBox, DarkeningRisesWhileOpeningAndEasesOffWhileClosing)
{
    struct Case {
        bool closing;
        int frame, weight;
    } cases[] = {
        {false, 0, 0}, {false, 1, 8},     // h 1: 8 | 0
        {false, 9, 99},                   // h 12: 96 | 3
        {false, 17, 181},                 // h 22: 176 | 5
        {false, 18, 198},                 // h 24: 192 | 6
        {true, 0, 198}, {true, 2, 189},   // h 23: 184 | 5
        {true, 3, 181}, {true, 18, 99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialogDarkening(c.closing, c.frame), c.weight) << c.closing << " " << c.frame;
}

TEST(DialogText, StylesColourEachCharacter)
{
    struct Case {
        int style;
        float angle;
        int k;
        uint32_t colour;
    } cases[] = {
        // sin 0 = 0, sin 120 degrees = 0.866, sin 240 degrees = -0.866
        {TextRainbow, 0.0f, 0, 128u << 16 | 211u << 8 | 44u},
        {TextBrightRainbow, 0.0f, 0, 208u << 16 | 242u << 8 | 173u},
        {TextRainbow, 0.0f, 5,
         208u << 16 | 132u << 8 | 42u}, // theta 1.0: the k-th character moves on by 0.2
        {TextRainbow, 0.8f, 1, 208u << 16 | 132u << 8 | 42u},
        {TextWhite, 3.0f, 4, 0xFFFFFFu},
        {TextPulse, 1.5707964f, 9, 208u << 16 | 208u << 8 | 255u}, // sin squared 1: 120 + 88
        {TextPulse, 0.0f, 0, 88u << 16 | 88u << 8 | 255u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialogTextColour(c.style, c.angle, c.k), c.colour)
            << "style " << c.style << " angle " << c.angle << " k " << c.k;
}

TEST(DialogText, CountdownDigitFlashesWhiteThenTakesItsColour)
{
    struct Case {
        int32_t ticks;
        uint32_t colour;
    } cases[] = {
        {0, 0xFFFFFF},    // every second starts white
        {25, 0x7BFF7B},   // halfway to green: 5-bit 15, 31, 15
        {49, 0x00FF00},   // 9: green
        {75, 0x00FF00},   // held from the 50th tick (past it the terms dip below 0 and give 0)
        {100, 0xFFFFFF},  // 8 flashes white again
        {250, 0x5AFF00},  // 7: 5-bit red 11
        {550, 0xFFFF00},  // 4: yellow
        {749, 0xFF9400},  // 2: green 31 * 3 / 5 = 18 at the 49th tick
        {960, 0xFF2900},  // 0: red with a trace of green (5-bit 5)
        {999, 0xFF2900},
    };
    for (const Case &c : cases) EXPECT_EQ(CountdownColour(c.ticks), c.colour) << c.ticks;
}

TEST(DialogText, KeysWithoutANameShowQuestionMarks)
{
    EXPECT_STREQ(KeyName(SDLK_j), "J");
    EXPECT_STREQ(KeyName(SDLK_LEFT), "Left");
    EXPECT_STREQ(KeyName(SDLK_UNKNOWN), "???");
}

// ---------------------------------------------------------------- the border

class DialogFrameTest : public testing::Test {
  protected:
    static constexpr uint32_t Clean = 0x808080, Box = 0x6080A0;
    SDL_Surface *clean = nullptr, *surface = nullptr;
    void SetUp() override
    {
        clean = MakeSurface32(400, 300, Clean);
        surface = MakeSurface32(400, 300, Box);
    }
    void TearDown() override
    {
        SDL_FreeSurface(clean);
        SDL_FreeSurface(surface);
    }
    uint32_t At(int x, int y) { return Pixel32At(surface, x, y) & 0xFFFFFF; }
};

TEST_F(DialogFrameTest, EdgesAreBlackOutsideAndHalfBrightInsideWithRoundedCorners)
{
    MRect box = MakeMRect(100, 100, 200, 300);
    SaveDialogCorners(clean, &box);
    DrawDialogFrame(surface, &box);
    const uint32_t half = HalfBright(Box), cleanHalf = HalfBright(Clean);
    struct Case {
        int x, y;
        uint32_t colour;
        const char *where;
    } cases[] = {
        {150, 100, 0, "top edge"},        {150, 101, half, "inside the top edge"},
        {150, 199, 0, "bottom edge"},     {150, 198, half, "inside the bottom edge"},
        {100, 150, 0, "left edge"},       {101, 150, half, "inside the left edge"},
        {299, 150, 0, "right edge"},      {298, 150, half, "inside the right edge"},
        {150, 150, Box, "the box"},       {150, 102, Box, "two rows in"},
        {108, 100, 0, "the edge starts after the corner"},
        {100, 100, Clean, "top-left ' '"}, {106, 100, cleanHalf, "top-left '-'"},
        {105, 101, 0, "top-left '.'"},     {105, 102, half, "top-left 'x'"},
        {107, 102, Box, "top-left 'X'"},   {100, 107, cleanHalf, "top-left row 7 '-'"},
        {292, 100, cleanHalf, "top-right '-'"}, {299, 100, Clean, "top-right ' '"},
        {100, 199, Clean, "bottom-left ' '"},   {106, 199, cleanHalf, "bottom-left '-'"},
        {298, 192, 0, "bottom-right '.'"},      {299, 192, cleanHalf, "bottom-right '-'"},
        {293, 197, half, "bottom-right 'x'"},
    };
    for (const Case &c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.where;
}

TEST_F(DialogFrameTest, CornersShowTheCleanScreenSavedUnderThem)
{
    MRect box = MakeMRect(10, 20, 60, 90);
    SetPixel32(clean, 20, 10, 0x123456);
    SaveDialogCorners(clean, &box);
    SetPixel32(clean, 20, 10, 0x654321); // later changes to the clean copy are not seen
    DrawDialogFrame(surface, &box);
    EXPECT_EQ(At(20, 10), 0x123456u);
}

// ---------------------------------------------------------------- whole dialogs

// Solid fonts for every font a dialog draws with, and a play screen on the frame; the
// previous fonts come back afterwards. Each test opens a dialog at start + 0 on a
// scripted clock: the box has finished opening 20 frames later.
class DialogRun : public MatchTest {
  protected:
    TempResourceFolder folder;
    FontRecord saved[FontCount];
    int32_t start = 0;
    uint32_t pattern[480][640];
    bool savedMusic = musicOn, savedSound = soundOn, savedFull = fullscreen,
         savedCrisp = crispUpscaling;

    void SetUp() override
    {
        MatchTest::SetUp();
        for (int i = 0; i < FontCount; i++) saved[i] = *GetFont(FirstFontID + i);
        LoadSolidFont(250, 5, 12);
        LoadSolidFont(251, 10, 16);
        LoadSolidFont(252, 20, 30);
        LoadSolidFont(258, 6, 12);
        LoadSolidFont(259, 4, 6);
        PaintPattern();
        script::Install();
        script::MovePointer(0, 0);
        mouseButtonDown = 0;
        start = RawTicks();
        dialogTitle = dialogSubtext = nullptr;
    }
    void TearDown() override
    {
        for (int i = 0; i < FontCount; i++) {
            FontRecord *font = GetFont(FirstFontID + i);
            if (font->surface != saved[i].surface) SDL_FreeSurface(font->surface);
            *font = saved[i];
        }
        quitRequested = false;
        mouseButtonDown = 0;
        musicOn = savedMusic;
        soundOn = savedSound;
        fullscreen = savedFull;
        crispUpscaling = savedCrisp;
        RestoreDefaultKeyBindings();
        MatchTest::TearDown();
    }
    // Every pixel different, with the bits above the colour set too: the restore must be
    // byte for byte.
    void PaintPattern()
    {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                pattern[y][x] = 0xA5000000u | (uint32_t)(x * 7919 + y * 104729) % 0xFFFFFF;
                SetPixel32(FrameSurface, x, y, pattern[y][x]);
            }
    }
    void LoadSolidFont(int id, int width, int height)
    {
        WriteSolidFont(folder, id, fontCharacterSets[id - FirstFontID], width, height);
        LoadFont(GetFont(id), id, fontCharacterSets[id - FirstFontID]);
    }
    // A step at a tick after the dialog opened; the box stands open from 20 on.
    void At(int32_t ticks, std::function<void()> action)
    {
        script::At(start + ticks, std::move(action));
    }
    // Runs the dialog with a guard: the window closes at the last tick if it is still open.
    void Run(int kind, int32_t guardTicks = 600)
    {
        At(guardTicks, script::CloseWindow);
        RunDialog(kind);
    }
    uint32_t FrameRGB(int x, int y) { return Pixel32At(FrameSurface, x, y) & 0xFFFFFF; }
    bool FrameUnchanged()
    {
        for (int y = 0; y < 480; y++)
            if (memcmp((uint8_t *)FrameSurface->pixels + y * FrameSurface->pitch, pattern[y],
                       640 * 4) != 0)
                return false;
        return true;
    }
    void Key(int32_t ticks, SDL_Keycode key) { At(ticks, [key] { script::PressKey(key); }); }
    void ClickAt(int32_t ticks, int x, int y) { At(ticks, [x, y] { script::Click(x, y); }); }
    // The note taken by a step: whether the dialog is still open then.
    void NoteOpen(int32_t ticks, bool *open) { At(ticks, [open] { *open = keyCaptureOn; }); }
    // Types a text one character a tick from a tick on, as SDL reports typing: a key
    // press and a typed character for each.
    void Type(int32_t first, const std::string &text)
    {
        for (size_t i = 0; i < text.size(); i++) {
            char c = text[i];
            At(first + (int32_t)i, [c] {
                script::PressKey((SDL_Keycode)(uint8_t)c);
                char one[2] = {c, 0};
                script::TypeText(one);
            });
        }
    }
};

// Nothing outside the box changes while a dialog runs, so once the box stands there only
// its area is compared and shown; what the caller drew before it opened (the pause hides
// the boards, unshown) goes out with the first frame. A window of the frame's size shows
// each frame pixel as it is.
TEST_F(DialogRun, OnlyTheBoxIsComparedOnceItsFirstFrameIsShown)
{
    bool savedWide = widescreen;
    widescreen = false;
    SDL_Surface *frame = FrameSurface; // the fixture's, with its pattern
    OpenTestWindow();
    BlitSurface(frame, nullptr, FrameSurface, nullptr);
    SDL_FreeSurface(frame);
    PresentFrame();
    auto windowRGB = [](int x, int y) { return Pixel32At(SDL_GetWindowSurface(gameWindow), x, y) & 0xFFFFFF; };
    SDL_Rect hidden = {10, 10, 40, 40}, later = {600, 20, 20, 20}; // both outside every box
    SDL_FillRect(FrameSurface, &hidden, 0x112233);
    start = RawTicks();
    uint32_t hiddenShown = 0, laterShown = 0;
    At(2, [&] { hiddenShown = windowRGB(20, 20); });
    At(30, [&] { SDL_FillRect(FrameSurface, &later, 0x445566); });
    At(40, [&] { laterShown = windowRGB(610, 30); });
    Key(50, SDLK_ESCAPE);
    Run(PauseDialog);
    EXPECT_EQ(hiddenShown, 0x112233u) << "drawn before the dialog: shown with its first frame";
    EXPECT_NE(laterShown, 0x445566u) << "outside the open box nothing is compared";
    CloseTestWindow();
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    widescreen = savedWide;
}

// The open box is drawn every other tick (its animation moves on two ticks a frame); the
// keys' timing is the same as ever (the dialog step tests press keys on every tick).
TEST_F(DialogRun, TheOpenBoxIsDrawnEveryOtherTick)
{
    auto boxSum = [this] {
        uint64_t sum = 0;
        for (int y = 120; y < 360; y++)
            for (int x = 80; x < 560; x += 4) sum = sum * 31 + FrameRGB(x, y);
        return sum;
    };
    uint64_t last = 0;
    int drawn = 0;
    At(39, [&] { last = boxSum(); });
    for (int t = 40; t < 80; t++)
        At(t, [&] {
            uint64_t now = boxSum();
            drawn += now != last;
            last = now;
        });
    Key(90, SDLK_ESCAPE);
    Run(PauseDialog);
    EXPECT_GE(drawn, 15) << "the box still moves";
    EXPECT_LE(drawn, 21) << "but is drawn only every other tick";
}

// Wake-ups of the program, counted: the clock's sleeps, and a wait that an event may end
// (the clock's own, wrapped) as one however long it lasts.
namespace wakeups {
static int count;
static bool inEventWait;
static EventWaitFunction clockWait;
static void EventWait(uint32_t ms)
{
    count++;
    inEventWait = true;
    clockWait(ms);
    inEventWait = false;
}
} // namespace wakeups

// Between its frames (every other tick) an open box sleeps in one wake-up, not in many
// short ones nor in one a tick.
TEST_F(DialogRun, TheOpenBoxWakesOnceAFrame)
{
    wakeups::count = 0;
    wakeups::clockWait = SetEventWait(wakeups::EventWait);
    script::OnEverySleep([] { wakeups::count += !wakeups::inEventWait; });
    int atStart = 0, atEnd = 0;
    At(40, [&] { atStart = wakeups::count; });
    At(80, [&] { atEnd = wakeups::count; });
    Key(90, SDLK_ESCAPE);
    Run(PauseDialog);
    SetEventWait(nullptr);
    EXPECT_GE(atEnd - atStart, 15) << "every frame still waits";
    EXPECT_LE(atEnd - atStart, 24) << "once a frame of two ticks, and a little more";
}

TEST_F(DialogRun, TheScreenAfterADialogIsTheScreenBeforeIt)
{
    // Row 112 lies inside the open box of the controls dialog only.
    const int kinds[] = {PauseDialog, VideoDialog, ControlsDialog};
    for (int kind : kinds) {
        script::Install();
        start = RawTicks();
        uint32_t insideBox = 0, outsideBox = 0, row112 = 0;
        At(40, [&] {
            insideBox = FrameRGB(320, 200);
            outsideBox = FrameRGB(20, 20);
            row112 = FrameRGB(320, 112);
        });
        Key(60, SDLK_ESCAPE);
        Run(kind);
        EXPECT_FALSE(script::windowClosed) << kind;
        EXPECT_EQ(dialogResult, ResultEscape) << kind;
        EXPECT_NE(insideBox, pattern[200][320] & 0xFFFFFF) << kind << ": the box was shown";
        EXPECT_EQ(outsideBox, pattern[20][20] & 0xFFFFFF) << kind << ": only the box is drawn";
        EXPECT_EQ(row112 != (pattern[112][320] & 0xFFFFFF), kind == ControlsDialog) << kind;
        EXPECT_TRUE(FrameUnchanged()) << kind;
        EXPECT_FALSE(keyCaptureOn);
        EXPECT_EQ(focusRegainedHook, DoNothingHook) << "the caller's hook is back";
    }
}

// The frame is drawn on directly: nothing of any kind may land outside its open box.
TEST_F(DialogRun, NothingIsDrawnOutsideTheOpenBox)
{
    for (int kind : {PauseDialog, VideoDialog, ControlsDialog, ContinueDialog, NameDialog}) {
        PaintPattern(); // the continue offer's follow-up draws a new round
        script::Install();
        start = RawTicks();
        MRect box = DialogBoxRect(kind, false, 18);
        int outside = 0;
        for (int t = 20; t <= 80; t += 3)
            At(t, [&] {
                for (int y = 0; y < 480; y++)
                    for (int x = 0; x < 640; x++) {
                        bool inBox = y >= box.top && y < box.bottom && x >= box.left && x < box.right;
                        outside += !inBox && FrameRGB(x, y) != (pattern[y][x] & 0xFFFFFF);
                    }
            });
        Key(85, SDLK_ESCAPE);
        Run(kind);
        EXPECT_EQ(outside, 0) << "kind " << kind;
    }
}

TEST_F(DialogRun, TheHeaderDissolvesInOverTheBox)
{
    WriteSolidPicture(folder, 500, 246, 111, 0xFF0000);
    WriteSolidPicture(folder, 501, 246, 111, 0xFFFFFF);
    WriteSolidPicture(folder, 502, 246, 111, 0x000000); // dark: drawn everywhere
    uint32_t early = 0, late = 0;
    At(21, [&] { early = FrameRGB(320, 180); }); // content tick 2
    At(100, [&] { late = FrameRGB(320, 180); });
    Key(110, SDLK_ESCAPE);
    Run(PauseDialog);
    EXPECT_LT(early >> 16, 0xE0u) << "hardly any header two ticks after opening";
    EXPECT_GT((early >> 8) & 0xFF, 0x20u) << "the box's own colours";
    EXPECT_GE(late >> 16, 0xF0u) << "the header's red once dissolved in";
    EXPECT_LT(late & 0xFFFF, 0x0101u);
    EXPECT_TRUE(FrameUnchanged());
}

TEST_F(DialogRun, AFocusRegainedRepaintsTheWholeScreenFromTheCleanCopy)
{
    bool scribbleSeen = false;
    uint32_t afterFocus = 0;
    auto scribble = [] { SetPixel32(FrameSurface, 10, 10, 0x00FF00); };
    At(30, scribble);
    At(35, [&] {
        scribbleSeen = FrameRGB(10, 10) == 0x00FF00;
    }); // outside the box: nothing repaints it
    At(40, [] {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
    });
    At(45, [&] { afterFocus = FrameRGB(10, 10); });
    Key(50, SDLK_ESCAPE);
    Run(PauseDialog);
    EXPECT_TRUE(scribbleSeen);
    EXPECT_EQ(afterFocus, pattern[10][10] & 0xFFFFFF);
    EXPECT_FALSE(needsFullRedraw) << "a dialog's focus hook is its own";
}

TEST_F(DialogRun, ClosingTheWindowEndsTheDialogAtOnceWithoutActingOnThePointedItem)
{
    SetUpGame(Keyboard, Computer);
    At(30, [] { script::MovePointer(400, 280); }); // resting on "End Game"
    Run(PauseDialog, 60);
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(dialogResult, ResultEndGame) << "the result it held";
    EXPECT_FALSE(showMainMenu) << "the game was not ended";
    EXPECT_LE(RawTicks() - start, 62) << "no closing animation";
    EXPECT_TRUE(FrameUnchanged());
}

// ---------------------------------------------------------------- PauseDialog

TEST_F(DialogRun, PauseSwitchesToggleOncePerClick)
{
    musicOn = soundOn = true;
    bool musicAfterHeldClick = true, soundAfterShortClick = true, musicAfterEarlyClick = false;
    ClickAt(10, 220, 250); // "Music" while the box still opens: nothing
    At(25, [&] { musicAfterEarlyClick = musicOn; });
    At(30, [] { script::MovePointer(220, 250); });
    At(31, [] { script::Button(true); });
    At(70, [&] { musicAfterHeldClick = musicOn; }); // held for 40 frames
    At(71, [] { script::Button(false); });
    ClickAt(80, 220, 250); // pressed and let go between two frames
    ClickAt(90, 220, 280); // "Sound"
    At(95, [&] { soundAfterShortClick = soundOn; });
    Key(100, SDLK_ESCAPE);
    Run(PauseDialog);
    EXPECT_TRUE(musicAfterEarlyClick) << "a click on the opening box is not acted upon";
    EXPECT_FALSE(musicAfterHeldClick) << "the first click switched the music off once";
    EXPECT_TRUE(musicOn) << "the second click switched it on again";
    EXPECT_FALSE(soundAfterShortClick);
    EXPECT_FALSE(soundOn);
    EXPECT_EQ(dialogResult, ResultEscape);
}

TEST_F(DialogRun, TheLevelSkipNeedsControl)
{
    SetUpGame(Keyboard, Computer);
    level = 3;
    StartRound(false);
    start = RawTicks();
    bool openWithoutControl = false;
    ClickAt(30, 200, 340); // the hidden item below "Video"
    NoteOpen(50, &openWithoutControl);
    At(55, [this] { keys[SDL_SCANCODE_LCTRL] = 1; });
    ClickAt(60, 200, 340);
    Run(PauseDialog);
    EXPECT_TRUE(openWithoutControl) << "without Ctrl the hidden item does nothing";
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, ResultLevelSkip);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(players[0].control, Keyboard);
    EXPECT_EQ(players[1].control, Computer);
    EXPECT_EQ(gameType, 1);
}

TEST_F(DialogRun, TheLevelSkipWithAltLetsTheComputerPlayBothBoards)
{
    SetUpGame(Keyboard, Computer);
    level = 5;
    keys[SDL_SCANCODE_RCTRL] = keys[SDL_SCANCODE_LALT] = 1;
    ClickAt(30, 200, 340);
    Run(PauseDialog);
    EXPECT_EQ(level, 6);
    EXPECT_EQ(players[0].control, Computer);
    EXPECT_EQ(gameType, 0);
}

TEST_F(DialogRun, EndGameStopsTheMusicAndRequestsTheMenu)
{
    SetUpGame(Keyboard, Keyboard);
    ClickAt(30, 400, 280);
    Run(PauseDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, ResultEndGame);
    EXPECT_TRUE(showMainMenu);
    EXPECT_EQ(Music_Current(), -1);
    EXPECT_EQ(FrameBrightness(), 0.0f) << "faded out";
}

TEST_F(DialogRun, VideoAndControlsReopenThePauseDialogWhenTheyClose)
{
    struct Case {
        int x, y;
        int32_t closeResult;
    } cases[] = {{200, 310, ResultEscape}, {400, 310, ResultEscape}};
    for (const Case &c : cases) {
        script::Install();
        start = RawTicks();
        bool subOpen = false, pauseAgain = false;
        ClickAt(30, c.x, c.y);
        NoteOpen(90, &subOpen);
        Key(100, SDLK_ESCAPE); // closes the sub-dialog
        NoteOpen(160, &pauseAgain);
        Key(170, SDLK_ESCAPE); // closes the pause dialog opened afresh
        Run(PauseDialog, 400);
        EXPECT_FALSE(script::windowClosed) << c.x << "," << c.y;
        EXPECT_TRUE(subOpen);
        EXPECT_TRUE(pauseAgain);
        EXPECT_EQ(dialogResult, c.closeResult);
        EXPECT_TRUE(FrameUnchanged());
    }
}

// ---------------------------------------------------------------- VideoDialog

TEST_F(DialogRun, VideoSwitchesApplyAtOnceAndWidescreenMovesTheBoxesAroundTheBoards)
{
    widescreen = false;
    fullscreen = false;
    crispUpscaling = false;
    SetUpGame(Keyboard, Computer);
    needsFullRedraw = false;
    ASSERT_EQ(pendingRect[0].bottom, boardRect[0].top - 16);
    MRect pendingWide = {}, scoreWide = {};
    bool redrawWide = false;
    ClickAt(30, 200, 280); // "Widescreen"
    At(35, [&] {
        pendingWide = pendingRect[1];
        scoreWide = scoreRect[1];
        redrawWide = needsFullRedraw;
    });
    // The window now shows the frame from row 60: the pointer's rows move with it.
    ClickAt(40, 200, 250 - 60); // "Fullscreen"
    ClickAt(45, 200, 310 - 60); // "Crisp upscaling"
    ClickAt(50, 200, 280 - 60); // "Widescreen" again
    ClickAt(60, 200, 340);      // "OK"
    Run(VideoDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, 21);
    EXPECT_EQ(pendingWide.bottom, boardRect[1].top - 4);
    EXPECT_EQ(scoreWide.top, boardRect[1].bottom + 4);
    EXPECT_TRUE(redrawWide) << "the play screen is repainted in the new layout";
    EXPECT_FALSE(widescreen);
    EXPECT_EQ(pendingRect[1].bottom, boardRect[1].top - 16);
    EXPECT_EQ(scoreRect[0].top, boardRect[0].bottom + 16);
    EXPECT_TRUE(fullscreen);
    EXPECT_TRUE(crispUpscaling);
}

// ---------------------------------------------------------------- ContinueDialog

TEST_F(DialogRun, TheContinueOfferCountsDownAndTimesOutToTheEndOfTheGame)
{
    SetUpGame(Keyboard, Computer);
    credits = 4;
    // The digit's middle, sampled when each second's colour has settled: content tick
    // c is on screen at 19 + c.
    std::vector<uint32_t> digits;
    for (int s = 0; s < 10; s++)
        At(19 + 100 * s + 80, [&] { digits.push_back(FrameRGB(320, 265)); });
    bool openAt999 = false, openAt1050 = true;
    NoteOpen(19 + 999, &openAt999);
    NoteOpen(19 + 1050, &openAt1050);
    Run(ContinueDialog, 1500);
    EXPECT_FALSE(script::windowClosed);
    ASSERT_EQ(digits.size(), 10u);
    for (int s = 0; s < 10; s++)
        EXPECT_EQ(digits[s], CountdownColour(100 * s + 80)) << "digit " << 9 - s;
    EXPECT_EQ(digits[0], 0x00FF00u);
    EXPECT_EQ(digits[9], 0xFF2900u);
    EXPECT_TRUE(openAt999);
    EXPECT_FALSE(openAt1050);
    EXPECT_EQ(dialogResult, ResultEndGame);
    EXPECT_TRUE(showMainMenu);
}

TEST_F(DialogRun, EscapeInTheContinueOfferRestartsTheLevelWithTheRoundStartScore)
{
    SetUpGame(Keyboard, Computer);
    level = 3;
    StartRound(false);
    players[0].score = players[0].shownScore = 5000;
    players[0].roundStartScore = 1200;
    boards[0].kind[CellIndex(2, 12)] = 4;
    credits = 2;
    start = RawTicks();
    Key(40, SDLK_ESCAPE);
    Run(ContinueDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, ResultContinue);
    EXPECT_EQ(players[0].score, 1200);
    EXPECT_EQ(players[0].shownScore, 1200);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(Kind(0, 2, 12), Empty) << "a fresh round";
    EXPECT_EQ(players[0].mode, Ready);
    EXPECT_FALSE(showMainMenu);
}

TEST_F(DialogRun, YesAndNoAreChosenWithTheButton)
{
    SetUpGame(Keyboard, Computer);
    credits = 1;
    ClickAt(40, 410, 290); // "No"
    Run(ContinueDialog);
    EXPECT_EQ(dialogResult, ResultEndGame);
    EXPECT_TRUE(showMainMenu);
}

// A player (or a test) who acts the moment the box stands whole, before its texts and
// digit have come, is answered; what came while it was still opening is not. The box
// shows whole (its top edge black on row 120) from tick 19, its texts from tick 20, and
// the texts' first frame once passed, the offer took input before the mend.
TEST_F(DialogRun, TheContinueOfferTakesInputFromTheMomentItsBoxStandsWhole)
{
    struct Case {
        const char *what;
        int32_t tick;
        bool click; // else Escape, which is "Yes" here
        bool taken;
    } cases[] = {
        {"a click on Yes as the box stands whole", 19, true, true},
        {"a click on Yes as the texts come", 20, true, true},
        {"a click on Yes a frame later", 21, true, true},
        {"Escape as the box stands whole", 19, false, true},
        {"Escape as the texts come", 20, false, true},
        {"a click on Yes while the box still opens", 18, true, false},
        {"Escape while the box still opens", 18, false, false},
    };
    for (const Case &c : cases) {
        SetUpGame(Keyboard, Computer);
        credits = 2;
        PaintPattern();
        script::Install();
        script::MovePointer(0, 0);
        start = RawTicks();
        bool whole = false;
        At(c.tick, [&] { whole = FrameRGB(320, 120) == 0; });
        if (c.click)
            ClickAt(c.tick, 240, 290);
        else
            Key(c.tick, SDLK_ESCAPE);
        Run(ContinueDialog, 1500);
        EXPECT_EQ(whole, c.tick >= 19) << c.what << ": the box shows whole from tick 19";
        EXPECT_FALSE(script::windowClosed) << c.what;
        EXPECT_EQ(dialogResult, c.taken ? ResultContinue : ResultEndGame) << c.what;
    }
}

// ---------------------------------------------------------------- keys and pads

// The dialogs with the arrow keys and Return, and with a pad plugged in for the test: its
// d-pad as the arrows, A as Return, B and Start as Escape.
class DialogSteps : public DialogRun {
  protected:
    VirtualPad pad;
    void SetUp() override
    {
        DialogRun::SetUp();
        OpenPadSubsystem();
        pad.PlugIn();
    }
    void TearDown() override
    {
        pad.Unplug();
        ClosePadSubsystem();
        DialogRun::TearDown();
    }
    // A button pressed at a tick and let go at the next.
    void Tap(int32_t ticks, SDL_GameControllerButton button)
    {
        At(ticks, [this, button] { pad.Button(button, true); });
        At(ticks + 1, [this, button] { pad.Button(button, false); });
    }
    void NoteResult(int32_t ticks, int32_t *result) { At(ticks, [result] { *result = dialogResult; }); }
};

TEST_F(DialogSteps, ArrowsLightThePauseItemsAndReturnActsOnTheLitOne)
{
    musicOn = soundOn = true;
    int32_t lit[4] = {};
    Key(30, SDLK_DOWN); // lights "Music", the first item
    NoteResult(31, &lit[0]);
    Key(32, SDLK_RETURN); // music off, the dialog stays
    Key(34, SDLK_DOWN);   // "Sound"
    Key(36, SDLK_RETURN); // sound off
    Key(38, SDLK_RIGHT);  // "End Game"
    NoteResult(39, &lit[1]);
    Key(40, SDLK_DOWN); // "Controls"
    Key(42, SDLK_DOWN); // nothing below: it stays; the hidden level skip is never lit
    NoteResult(43, &lit[2]);
    Key(44, SDLK_UP);
    Key(46, SDLK_UP); // "Resume"
    NoteResult(47, &lit[3]);
    Key(48, SDLK_RETURN);
    Run(PauseDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(lit[0], 0);
    EXPECT_EQ(lit[1], 3);
    EXPECT_EQ(lit[2], 5);
    EXPECT_EQ(lit[3], 1);
    EXPECT_FALSE(musicOn);
    EXPECT_FALSE(soundOn);
    EXPECT_EQ(dialogResult, 1) << "Resume";
    EXPECT_TRUE(FrameUnchanged());
}

TEST_F(DialogSteps, ThePointerThatMovesTakesTheGlowBackAndAClickActsWhereItPoints)
{
    musicOn = soundOn = true;
    int32_t afterMove = 0;
    bool openAfterReturn = false;
    At(25, [] { script::MovePointer(220, 280); }); // resting on "Sound"
    Key(30, SDLK_UP);                              // from "Sound" up to "Music"
    ClickAt(35, 220, 280);                         // the click is the pointer's: "Sound"
    At(40, [] { script::MovePointer(400, 280); }); // onto "End Game"
    NoteResult(42, &afterMove);
    At(44, [] { script::MovePointer(400, 250); }); // onto "Resume"
    Key(46, SDLK_RETURN);                          // the glow is the pointer's: no choice
    NoteOpen(49, &openAfterReturn);
    ClickAt(52, 400, 250);
    Run(PauseDialog);
    EXPECT_TRUE(musicOn) << "the lit item is not what a click acts on";
    EXPECT_FALSE(soundOn);
    EXPECT_EQ(afterMove, 3);
    EXPECT_TRUE(openAfterReturn) << "Return chose the item under the moved pointer";
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, 1) << "the click took Resume";
}

// Return, keypad Enter and a pad's A act only on an item that an arrow key or the d-pad
// lit: never on one the pointer merely rests on, nor once the pointer has moved and the
// glow is its own again. Each dialog has an item for the pointer to rest on, whose effect
// must not happen, and a target lit from nothing or from the resting item.
TEST_F(DialogSteps, AChoiceActsOnlyOnWhatTheKeysLit)
{
    enum Lighting { PointerResting, LitByKeys, Both, PointerMovedAfterKeys };
    static const char *const lightingNames[] = {"pointer resting", "lit by keys", "both",
                                                "pointer moved after the keys"};
    enum Chooser { Return, KeypadEnter, PadA };
    static const char *const chooserNames[] = {"Return", "keypad Enter", "pad A"};
    struct DialogCase {
        const char *name;
        int kind;
        int restX, restY;                   // on the item whose effect must not happen
        std::vector<SDL_Keycode> fromNothing; // steps lighting the target with nothing lit
        std::vector<SDL_Keycode> fromRest;    // steps lighting it from the resting item
        int32_t target;
        bool targetCloses; // else the target's effect is told by targetDone
        std::function<void()> prepare;
        std::function<bool()> restActed, targetDone;
    };
    const DialogCase dialogs[] = {
        {"pause: End Game / Resume", PauseDialog, 400, 280, {SDLK_DOWN, SDLK_RIGHT}, {SDLK_UP}, 1, true,
         [] { SetUpGame(Keyboard, Computer); }, [] { return showMainMenu; }, nullptr},
        {"video: Crisp upscaling / OK", VideoDialog, 230, 310,
         {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_DOWN}, 21, true,
         [] { crispUpscaling = false; }, [] { return crispUpscaling; }, nullptr},
        {"continue: No / Yes", ContinueDialog, 420, 290, {SDLK_RIGHT}, {SDLK_LEFT}, ResultContinue, true,
         [] {
             SetUpGame(Keyboard, Computer);
             credits = 2;
         },
         [] { return showMainMenu; }, nullptr},
        {"controls: Reset / OK", ControlsDialog, 400, 350,
         {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, {SDLK_LEFT}, 16, true,
         [] { keyBindings[0][KeyLeft] = SDLK_q; }, [] { return keyBindings[0][KeyLeft] != SDLK_q; },
         nullptr},
        {"two players: Join / Host", TwoPlayerDialog, 310, 310, {SDLK_DOWN, SDLK_DOWN}, {SDLK_UP},
         ResultHostOnline, true, nullptr, [] { return dialogResult == ResultJoinOnline; }, nullptr},
    };
    for (const DialogCase &d : dialogs)
        for (int lighting = PointerResting; lighting <= PointerMovedAfterKeys; lighting++)
            for (int chooser = Return; chooser <= PadA; chooser++) {
                std::string name = std::string(d.name) + ", " + lightingNames[lighting] + ", " +
                                   chooserNames[chooser];
                SCOPED_TRACE(name);
                quitRequested = showMainMenu = false;
                RestoreDefaultKeyBindings();
                if (d.prepare) d.prepare();
                script::Install();
                start = RawTicks();
                bool resting = lighting == PointerResting || lighting == Both;
                script::MovePointer(resting ? d.restX : 0, resting ? d.restY : 0);
                const std::vector<SDL_Keycode> none;
                const std::vector<SDL_Keycode> &steps =
                    lighting == PointerResting ? none : lighting == Both ? d.fromRest : d.fromNothing;
                int32_t t = 30;
                for (SDL_Keycode step : steps) {
                    if (chooser == PadA) {
                        static const std::pair<SDL_Keycode, SDL_GameControllerButton> dpad[] = {
                            {SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP}, {SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                            {SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
                        for (const auto &b : dpad)
                            if (b.first == step) Tap(t, b.second);
                    } else {
                        Key(t, step);
                    }
                    t += 3;
                }
                if (lighting == PointerMovedAfterKeys) {
                    At(t, [&d] { script::MovePointer(d.restX, d.restY); });
                    t += 3;
                }
                if (chooser == PadA)
                    Tap(t, SDL_CONTROLLER_BUTTON_A);
                else
                    Key(t, chooser == Return ? SDLK_RETURN : SDLK_KP_ENTER);
                bool open = false;
                int32_t shownBefore = ResultNone;
                NoteResult(t - 1, &shownBefore);
                // A choice has closed the box within 20 frames; else Escape closes it.
                NoteOpen(t + 30, &open);
                Key(t + 35, SDLK_ESCAPE);
                Run(d.kind, 300);
                bool chooses = lighting == LitByKeys || lighting == Both;
                EXPECT_FALSE(script::windowClosed);
                if (chooses) {
                    EXPECT_EQ(shownBefore, d.target) << "the keys lit the target";
                    EXPECT_FALSE(open) << "the choice closed the dialog";
                    EXPECT_EQ(dialogResult, d.target);
                } else {
                    EXPECT_TRUE(open) << "nothing was chosen";
                }
                EXPECT_FALSE(d.restActed()) << "the item under the pointer was acted upon";
            }
}

TEST_F(DialogSteps, APadStepsThroughThePauseAndVideoDialogs)
{
    struct Case {
        const char *name;
        int kind;
        std::vector<SDL_GameControllerButton> buttons;
        int32_t result;
    } cases[] = {
        {"B goes back", PauseDialog, {SDL_CONTROLLER_BUTTON_B}, ResultEscape},
        {"Start goes back", PauseDialog, {SDL_CONTROLLER_BUTTON_START}, ResultEscape},
        {"d-pad to End Game, A", PauseDialog,
         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
          SDL_CONTROLLER_BUTTON_A},
         ResultEndGame},
        {"A with nothing lit does nothing", PauseDialog,
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_B}, ResultEscape},
        {"video: down to OK", VideoDialog,
         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
          SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A},
         21},
    };
    for (const Case &c : cases) {
        script::Install();
        start = RawTicks();
        gameSetUp = false;
        for (size_t i = 0; i < c.buttons.size(); i++) Tap(30 + 3 * (int32_t)i, c.buttons[i]);
        At(100, script::CloseWindow); // an End Game's follow-up would wait on the menu
        RunDialog(c.kind);
        EXPECT_EQ(dialogResult, c.result) << c.name;
        EXPECT_FALSE(script::windowClosed && c.result != ResultEndGame) << c.name;
    }
}

TEST_F(DialogSteps, TheContinueOfferByKeysAndPad)
{
    // A key, or with key 0 a pad button.
    struct Press {
        SDL_Keycode key;
        SDL_GameControllerButton button;
    };
    const auto none = SDL_CONTROLLER_BUTTON_INVALID;
    struct Case {
        const char *name;
        std::vector<Press> presses;
        int32_t result;
    } cases[] = {
        {"keys: Return alone chooses nothing, Escape is Yes", {{SDLK_RETURN, none}, {SDLK_ESCAPE, none}}, ResultContinue},
        {"pad: d-pad left lights Yes, A", {{0, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {0, SDL_CONTROLLER_BUTTON_A}}, ResultContinue},
        {"pad: B is Escape, which is Yes", {{0, SDL_CONTROLLER_BUTTON_B}}, ResultContinue},
        // Last: the end of the game waits on its game-over picture until the window closes.
        {"keys: right lights Yes, right again No, Return", {{SDLK_RIGHT, none}, {SDLK_RIGHT, none}, {SDLK_RETURN, none}}, ResultEndGame},
    };
    for (const Case &c : cases) {
        quitRequested = false;
        SetUpGame(Keyboard, Computer);
        credits = 2;
        script::Install();
        start = RawTicks();
        for (size_t i = 0; i < c.presses.size(); i++) {
            int32_t at = 30 + 3 * (int32_t)i;
            if (c.presses[i].key)
                Key(at, c.presses[i].key);
            else
                Tap(at, c.presses[i].button);
        }
        At(150, script::CloseWindow); // long before the countdown ends
        RunDialog(ContinueDialog);
        EXPECT_EQ(dialogResult, c.result) << c.name;
    }
}

TEST_F(DialogSteps, InTheBindingsAKeyIsAStepUntilABindingWaitsThenItIsTheNewKey)
{
    int selectedByReturn = -2, selectedAfterPadA = -2;
    Key(30, SDLK_DOWN);   // lights "1P Left"
    Key(32, SDLK_RETURN); // selects it: Return is not taken as its key
    At(33, [&] { selectedByReturn = SelectedBinding(); });
    Key(34, SDLK_DOWN);                           // the new key of "1P Left"
    Key(36, SDLK_RIGHT);                          // a step again: "2P Left"
    Key(38, SDLK_RETURN);                         // selects "2P Left"
    Tap(40, SDL_CONTROLLER_BUTTON_DPAD_DOWN);     // a pad's step moves on while it waits: "2P Right"
    Tap(43, SDL_CONTROLLER_BUTTON_A);             // and chooses it: "2P Right" waits instead
    At(45, [&] { selectedAfterPadA = SelectedBinding(); });
    Key(46, SDLK_k);                              // the new key of "2P Right"
    Tap(48, SDL_CONTROLLER_BUTTON_DPAD_DOWN);     // "2P Drop"
    Tap(51, SDL_CONTROLLER_BUTTON_DPAD_DOWN);     // "2P Rotate"
    Tap(54, SDL_CONTROLLER_BUTTON_DPAD_DOWN);     // "Reset"
    Tap(57, SDL_CONTROLLER_BUTTON_DPAD_LEFT);     // "OK"
    Tap(60, SDL_CONTROLLER_BUTTON_A);
    Run(ControlsDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(selectedByReturn, 0);
    EXPECT_EQ(selectedAfterPadA, 3);
    EXPECT_EQ(keyBindings[0][KeyLeft], SDLK_DOWN);
    EXPECT_EQ(keyBindings[1][KeyLeft], SDLK_LEFT) << "left waiting when the pad chose another";
    EXPECT_EQ(keyBindings[1][KeyRight], SDLK_k);
    EXPECT_EQ(dialogResult, 16);
    EXPECT_EQ(SelectedBinding(), -1);
}

TEST_F(DialogSteps, APadsAConfirmsANameAsReturnDoes)
{
    snprintf(nameBuffer, sizeof nameBuffer, "%s", "PADDY");
    Tap(30, SDL_CONTROLLER_BUTTON_B); // as Escape: the entry stays
    Tap(33, SDL_CONTROLLER_BUTTON_A);
    Run(NameDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, 1);
    EXPECT_STREQ(nameBuffer, "PADDY");
}

TEST_F(DialogSteps, APadSpellsANameWithItsDpad)
{
    nameBuffer[0] = 0;
    const struct {
        SDL_GameControllerButton button;
        const char *name; // after it
    } taps[] = {
        {SDL_CONTROLLER_BUTTON_A, ""}, // an empty name is not taken
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "A"},  // the first turn starts a letter
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "B"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "BA"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "B9"}, // round from A to the last digit
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "BA"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "B"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "BA"},
    };
    std::vector<std::string> seen(sizeof taps / sizeof taps[0]);
    for (size_t i = 0; i < seen.size(); i++) {
        Tap(30 + 3 * (int32_t)i, taps[i].button);
        std::string *note = &seen[i];
        At(32 + 3 * (int32_t)i, [note] { *note = nameBuffer; });
    }
    Tap(60, SDL_CONTROLLER_BUTTON_A);
    Run(NameDialog);
    for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i], taps[i].name) << "after tap " << i;
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, 1);
    EXPECT_STREQ(nameBuffer, "BA");
}

TEST_F(DialogSteps, ACharacterTypedInTheFrameOfAPadsStepComesFirst)
{
    nameBuffer[0] = 0;
    At(30, [this] {
        script::TypeText("Q");
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    });
    At(31, [this] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); });
    Key(40, SDLK_RETURN);
    Run(NameDialog);
    EXPECT_STREQ(nameBuffer, "QA");
}

// ---------------------------------------------------------------- ControlsDialog

TEST_F(DialogRun, ABindingTakesTheNextKeyPressed)
{
    int selectedAfterClick = -2, afterSecondClick = -2, withKeyHeld = -2;
    ClickAt(30, 200, 240); // "1P Left"
    At(32, [&] { selectedAfterClick = SelectedBinding(); });
    Key(40, SDLK_j);
    ClickAt(50, 400, 266); // "2P Right", twice: selected, then not
    ClickAt(55, 400, 266);
    At(57, [&] { afterSecondClick = SelectedBinding(); });
    Key(60, SDLK_k); // nothing selected: no binding changes
    At(65, [this] { keys[SDL_SCANCODE_Q] = 1; });
    ClickAt(66, 200, 292); // "1P Drop" with a key held
    At(68, [&] { withKeyHeld = SelectedBinding(); });
    At(70, [this] { keys[SDL_SCANCODE_Q] = 0; });
    ClickAt(80, 400, 318); // "2P Rotate", then Escape: never stored
    Key(90, SDLK_ESCAPE);
    Run(ControlsDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(selectedAfterClick, 0);
    EXPECT_EQ(afterSecondClick, -1);
    EXPECT_EQ(withKeyHeld, -1);
    EXPECT_EQ(keyBindings[0][KeyLeft], SDLK_j);
    EXPECT_EQ(keyBindings[1][KeyRight], SDLK_RIGHT);
    EXPECT_EQ(keyBindings[0][KeyDrop], SDLK_x);
    EXPECT_EQ(keyBindings[1][KeyRotate], SDLK_UP);
    EXPECT_EQ(dialogResult, ResultEscape);
    EXPECT_EQ(SelectedBinding(), -1);
}

TEST_F(DialogRun, ResetRestoresTheDefaultsAndOKCloses)
{
    for (int p = 0; p < 2; p++)
        for (int a = 0; a < 4; a++) keyBindings[p][a] = SDLK_z;
    int32_t afterReset[2][4] = {};
    ClickAt(30, 400, 350); // "Reset"
    At(35, [&] { memcpy(afterReset, keyBindings, sizeof afterReset); });
    ClickAt(40, 220, 350); // "OK"
    Run(ControlsDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(dialogResult, 16);
    const int32_t defaults[2][4] = {{SDLK_a, SDLK_d, SDLK_x, SDLK_s},
                                    {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP}};
    EXPECT_EQ(memcmp(afterReset, defaults, sizeof defaults), 0);
}

// ---------------------------------------------------------------- NameDialog

using NameEntry = DialogSteps; // a pad too

TEST_F(NameEntry, TypingBackspaceAndReturn)
{
    nameBuffer[0] = 0;
    bool openAfterEmptyReturn = false, openAfterEscape = false;
    Key(25, SDLK_RETURN); // nothing typed yet: stays open
    NoteOpen(28, &openAfterEmptyReturn);
    Type(30, "Bob~");      // '~' has no glyph in the name font
    At(40, [] { script::TypeText("\xC3\xA9"); }); // nor the bytes of a non-ASCII letter
    Key(50, SDLK_BACKSPACE);
    Key(55, SDLK_ESCAPE);
    NoteOpen(58, &openAfterEscape);
    Key(60, SDLK_RETURN);
    Run(NameDialog);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_TRUE(openAfterEmptyReturn);
    EXPECT_TRUE(openAfterEscape) << "Escape does not close the name entry";
    EXPECT_EQ(dialogResult, 1);
    EXPECT_STREQ(nameBuffer, "Bo");
    EXPECT_TRUE(FrameUnchanged());
}

TEST_F(NameEntry, ACharacterTypedInTheFrameOfReturnOrBackspaceCountsFirst)
{
    // The last character's key press, the character and the next key all arrive in one
    // tick: the character is taken in the same frame as the key after it.
    struct Case {
        SDL_Keycode key;
        const char *name;
    } cases[] = {{SDLK_RETURN, "Ada"}, {SDLK_BACKSPACE, "Ad"}};
    for (const Case &c : cases) {
        script::Install();
        start = RawTicks();
        nameBuffer[0] = 0;
        Type(30, "Ada");
        Key(32, c.key);
        Key(40, SDLK_RETURN);
        Run(NameDialog);
        EXPECT_STREQ(nameBuffer, c.name) << c.name;
    }
}

TEST_F(NameEntry, TheNextEntryStartsWithTheLastName)
{
    strcpy(nameBuffer, "Ann");
    Key(30, SDLK_BACKSPACE);
    Key(35, SDLK_RETURN);
    Run(NameDialog);
    EXPECT_STREQ(nameBuffer, "An");
}

TEST_F(NameEntry, ANameEndsWhereThePenWouldPassColumn474)
{
    // 7-pixel glyphs from column 145: 47 end exactly at 474, the 48th would pass it. Return
    // comes long after the typing, or in the frame of the 48th character (typed keys come
    // first), or of the 49th; or a pad's step adds a 48th and its A follows at once, on
    // either of the open box's two ticks (it is drawn on one of them).
    struct Case {
        const char *name;
        size_t typed;
        int32_t returnAt; // ticks after the first character
        bool pad;
    } cases[] = {
        {"Return long after", 60, 70, false},
        {"Return with the 48th character", 48, 47, false},
        {"Return with the 49th character", 49, 48, false},
        {"a pad's step, then A", 47, 60, true},
        {"a pad's step a tick later, then A", 47, 61, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script::Install();
        start = RawTicks();
        LoadSolidFont(251, 7, 16);
        nameBuffer[0] = 0;
        Type(30, std::string(c.typed, 'W'));
        if (c.pad) {
            Tap(30 + c.returnAt - 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            Tap(30 + c.returnAt, SDL_CONTROLLER_BUTTON_A);
        } else {
            Key(30 + c.returnAt, SDLK_RETURN);
        }
        Run(NameDialog);
        EXPECT_EQ(dialogResult, 1);
        EXPECT_EQ(strlen(nameBuffer), 47u);
    }
}

TEST_F(NameEntry, NarrowGlyphsNeverFillTheBufferPastItsEnd)
{
    // A damaged name font with 1-pixel glyphs would fit 329 characters before column 474.
    LoadSolidFont(251, 1, 16);
    nameBuffer[0] = 0;
    Type(30, std::string(300, 'i'));
    Key(340, SDLK_RETURN);
    Run(NameDialog, 700);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(strlen(nameBuffer), 255u);
}


// ---------------------------------------------------------------- the high-score check

class HighScoreCheck : public DialogRun {
  protected:
    std::string title, subtext;
    bool asked = false;

    void TearDown() override
    {
        ResetHighScores();
        ResetBestCombo();
        pendingCombo = {};
        DialogRun::TearDown();
    }
    // A combo pending for the check, won by a player.
    void Pending(int32_t score, int player)
    {
        pendingCombo = {};
        pendingCombo.level = 3;
        pendingCombo.player = (uint8_t)player;
        AddComboScore(&pendingCombo, score);
    }
    // Runs the check; the player types a name once the entry stands open and presses
    // Return. What the entry showed is kept.
    void Check(int32_t points, const std::string &name = "Zed")
    {
        nameBuffer[0] = 0;
        At(25, [this] {
            asked = keyCaptureOn;
            title = dialogTitle ? dialogTitle : "";
            subtext = dialogSubtext ? dialogSubtext : "";
        });
        Type(30, name);
        Key(30 + (int32_t)name.size() + 5, SDLK_RETURN);
        At(600, script::CloseWindow);
        CheckHighScore(points);
    }
    static std::string Entry(int rank)
    {
        return std::string(highScores[rank].name) + " " + std::to_string(highScores[rank].score);
    }
};

// Who competes for what: only the one-player game against the computer for the table,
// every game for the best combo; the entry's texts name what was won and by whom.
TEST_F(HighScoreCheck, TheEntryAsksOnlyForWhatWasWon)
{
    struct Case {
        const char *what;
        int left, right;
        int32_t points, combo;
        int comboPlayer;
        const char *title, *subtext;
        const char *rank3, *rank9; // the table afterwards
        const char *holder;        // the best combo's name afterwards
    };
    const Case cases[] = {
        {"a tie goes above the older entry", Keyboard, Computer, 28000, 0, 0,
         "Congratulations! You got a high score!", "28000 points", "Zed 28000", "Duvozo 8000", "Tutorial"},
        {"equal to the tenth pushes it out", Keyboard, Computer, 4000, 0, 0,
         "Congratulations! You got a high score!", "4000 points", "Duzir 28000", "Zed 4000", "Tutorial"},
        {"below the tenth", Keyboard, Computer, 3999, 0, 0, nullptr, nullptr, "Duzir 28000", "Glurp 4000",
         "Tutorial"},
        {"solitaire never enters the table", Keyboard, Absent, 90000, 0, 0, nullptr, nullptr, "Duzir 28000",
         "Glurp 4000", "Tutorial"},
        {"a combo equal to the best is not new", Keyboard, Computer, 0, 490, 0, nullptr, nullptr, "Duzir 28000",
         "Glurp 4000", "Tutorial"},
        {"the best combo alone", Keyboard, Computer, 10, 491, 0, "Congratulations! You got best combo!", "",
         "Duzir 28000", "Glurp 4000", "Zed"},
        {"both at once", Keyboard, Computer, 30000, 5000, 0, "You got a high score and the best combo!",
         "30000 points", "Zed 30000", "Duvozo 8000", "Zed"},
        {"two players: the right one's combo", Keyboard, Keyboard, 90000, 5000, 1,
         "Congratulations! Player 2 got best combo!", "", "Duzir 28000", "Glurp 4000", "Zed"},
        {"two players: the left one's combo", Keyboard, Keyboard, 90000, 5000, 0,
         "Congratulations! Player 1 got best combo!", "", "Duzir 28000", "Glurp 4000", "Zed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetHighScores();
        ResetBestCombo();
        pendingCombo = {};
        if (c.combo) Pending(c.combo, c.comboPlayer);
        SetUpGame(c.left, c.right);
        asked = false;
        title = subtext = "";
        start = RawTicks();
        Check(c.points);
        EXPECT_FALSE(script::windowClosed);
        EXPECT_EQ(asked, c.title != nullptr);
        if (c.title) {
            EXPECT_EQ(title, c.title);
            EXPECT_EQ(subtext, c.subtext);
        }
        EXPECT_EQ(Entry(3), c.rank3);
        EXPECT_EQ(Entry(9), c.rank9);
        EXPECT_STREQ(bestCombo.name, c.holder);
        EXPECT_EQ(dialogTitle, nullptr) << "no title left pointing at the check's own text";
        // Once recorded the pending combo equals the best and is no longer new.
        if (c.combo > 490) {
            EXPECT_EQ(ComboScore(&bestCombo), c.combo);
        }
        script::Install();
    }
}

TEST_F(HighScoreCheck, ANameOf39CharactersOrMoreIsStoredAsItsFirst39)
{
    LoadSolidFont(251, 3, 16); // narrow enough for 45 characters before column 474
    Pending(1000, 0);
    SetUpGame(Keyboard, Computer);
    std::string name(45, 'a');
    name[38] = 'Z';
    Check(36000, name);
    EXPECT_EQ(std::string(highScores[1].name), name.substr(0, 39));
    EXPECT_EQ(highScores[1].score, 36000);
    EXPECT_EQ(std::string(bestCombo.name), name.substr(0, 39));
    EXPECT_EQ(std::string(highScores[2].name), "Dr. Fizzbane") << "the tie went above";
}

TEST_F(HighScoreCheck, ClosingTheWindowDuringTheEntryRecordsNothing)
{
    Pending(1000, 0);
    SetUpGame(Keyboard, Computer);
    nameBuffer[0] = 0;
    Type(30, "Zed");
    At(40, script::CloseWindow);
    CheckHighScore(50000);
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(Entry(0), "Grumblor 40000");
    EXPECT_STREQ(bestCombo.name, "Tutorial");
    EXPECT_EQ(ComboScore(&bestCombo), 490);
}

// "End Game" in the pause dialog ends the game: the check runs with the left player's
// score before the menu is requested.
TEST_F(HighScoreCheck, EndGameFromThePauseDialogRunsTheCheck)
{
    SetUpGame(Keyboard, Keyboard);
    Pending(2000, 1);
    nameBuffer[0] = 0;
    ClickAt(30, 400, 280); // End Game
    // The name entry opens after the pause dialog has closed.
    int32_t seen = -1;
    int done = 0; // a name typed, then Return, on frames of their own
    script::OnEverySleep([this, &seen, &done] {
        if (!keyCaptureOn || !dialogTitle) return;
        if (seen < 0) {
            seen = RawTicks();
            title = dialogTitle;
        } else if (done == 0 && RawTicks() - seen >= 30) { // the box stands open
            done = 1;
            script::TypeText("Q");
        } else if (done == 1 && RawTicks() - seen >= 40) {
            done = 2;
            script::PressKey(SDLK_RETURN);
        }
    });
    Run(PauseDialog, 900);
    EXPECT_FALSE(script::windowClosed);
    EXPECT_EQ(title, "Congratulations! Player 2 got best combo!");
    EXPECT_STREQ(bestCombo.name, "Q");
    EXPECT_TRUE(showMainMenu);
}

// "Skip Tutorial", the second item of the tutorial's pause dialog, ends the tutorial for
// the menu as "End Game" does, without the high-score check: a best combo waiting to be
// recorded would otherwise ask for a name. Elsewhere the item is "Resume" and the game
// goes on.
TEST_F(HighScoreCheck, SkipTutorialEndsTheTutorialWithoutTheCheck)
{
    struct Case {
        const char *name;
        bool tutorial;
        bool byKeys; // lit with Down and Right, chosen with Return; else a click
    } cases[] = {
        {"Skip Tutorial clicked", true, false},
        {"Skip Tutorial by the keys", true, true},
        {"Resume clicked in a game", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script::Install();
        script::MovePointer(0, 0); // away from every item: the first step lights "Music"
        start = RawTicks();
        showMainMenu = false;
        SetFrameBrightness(1.0f);
        if (c.tutorial) {
            SetUpGame(Autopilot, Absent);
            level = TutorialLevel;
        } else {
            SetUpGame(Keyboard, Computer);
            level = 3;
        }
        Pending(2000, 0);
        bool nameAsked = false;
        script::OnEverySleep([&nameAsked] { nameAsked |= keyCaptureOn && dialogTitle != nullptr; });
        if (c.byKeys) {
            Key(30, SDLK_DOWN);
            Key(33, SDLK_RIGHT);
            Key(36, SDLK_RETURN);
        } else {
            ClickAt(30, 400, 250);
        }
        Run(PauseDialog, 400);
        EXPECT_FALSE(script::windowClosed);
        EXPECT_FALSE(nameAsked);
        EXPECT_EQ(dialogResult, c.tutorial ? ResultSkipTutorial : 1);
        EXPECT_EQ(showMainMenu, c.tutorial);
        EXPECT_EQ(FrameBrightness(), c.tutorial ? 0.0f : 1.0f) << "faded out for the menu";
        if (c.tutorial) {
            EXPECT_EQ(Music_Current(), -1);
        }
        EXPECT_GT(ComboScore(&pendingCombo), ComboScore(&bestCombo)) << "the combo was not recorded";
    }
}

// ---------------------------------------------------------------- TwoPlayerDialog

using TwoPlayerChoice = DialogRun;

TEST_F(TwoPlayerChoice, TheArrowsLightAWayAndReturnTakesIt)
{
    struct Case {
        const char *name;
        std::vector<SDL_Keycode> keys;
        int32_t result; // ResultNone: the dialog stays open, and Escape closes it at the end
    } cases[] = {
        {"Return alone", {SDLK_RETURN}, ResultNone},
        {"one down lights the first", {SDLK_DOWN, SDLK_RETURN}, ResultSameKeyboard},
        {"keypad Enter", {SDLK_DOWN, SDLK_KP_ENTER}, ResultSameKeyboard},
        {"two down", {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, ResultHostOnline},
        {"three down", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, ResultJoinOnline},
        {"past the last", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, ResultJoinOnline},
        {"up from the first", {SDLK_DOWN, SDLK_UP, SDLK_RETURN}, ResultSameKeyboard},
        {"down, down, down, up", {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_UP, SDLK_RETURN}, ResultHostOnline},
        {"other keys", {SDLK_a, SDLK_SPACE, SDLK_RETURN}, ResultNone},
        {"Escape", {SDLK_ESCAPE}, ResultEscape},
        {"Escape after a step", {SDLK_DOWN, SDLK_ESCAPE}, ResultEscape},
    };
    for (const Case &c : cases) {
        script::Install();
        start = RawTicks();
        for (size_t i = 0; i < c.keys.size(); i++) Key(30 + 3 * (int32_t)i, c.keys[i]);
        Key(60, SDLK_ESCAPE);
        Run(TwoPlayerDialog);
        EXPECT_FALSE(script::windowClosed) << c.name;
        EXPECT_EQ(dialogResult, c.result == ResultNone ? ResultEscape : c.result) << c.name;
        EXPECT_TRUE(FrameUnchanged()) << c.name;
        EXPECT_FALSE(gameSetUp) << c.name << ": the dialog itself starts nothing";
    }
}

TEST_F(TwoPlayerChoice, ThePointerGlowsWhereItPointsAndOnlyAClickTakesThat)
{
    // The items' rows: "Same keyboard" 240..260, "Host" 270..290, "Join" 300..320.
    struct Case {
        const char *name;
        std::function<void()> steps;
        int32_t shown;  // the glowing item at tick 45
        int32_t result; // ResultNone: nothing chosen, Escape closes it at tick 60
    } cases[] = {
        {"resting on an item as the box opens: it glows, Return takes nothing",
         [this] {
             script::MovePointer(300, 280);
             Key(30, SDLK_RETURN);
         },
         ResultHostOnline, ResultNone},
        {"moved onto an item",
         [this] {
             At(30, [] { script::MovePointer(300, 310); });
             Key(35, SDLK_RETURN);
         },
         ResultJoinOnline, ResultNone},
        {"moved onto an item, then a key lights the one above",
         [this] {
             At(30, [] { script::MovePointer(300, 310); });
             Key(35, SDLK_UP);
             Key(48, SDLK_RETURN);
         },
         ResultHostOnline, ResultHostOnline},
        {"lit by a key, then the pointer moves off every item",
         [this] {
             Key(30, SDLK_DOWN);
             At(33, [] { script::MovePointer(20, 20); });
             Key(36, SDLK_RETURN);
         },
         ResultNone, ResultNone},
        {"a click", [this] { ClickAt(30, 300, 310); }, ResultJoinOnline, ResultJoinOnline},
        {"a click beside the items",
         [this] {
             ClickAt(30, 20, 20);
             Key(40, SDLK_RETURN);
         },
         ResultNone, ResultNone},
        {"the menu's click still held as the box opens",
         [this] {
             script::MovePointer(300, 280);
             script::Button(true);
             At(40, [] { script::Button(false); });
         },
         ResultHostOnline, ResultNone},
    };
    for (const Case &c : cases) {
        script::Install();
        script::MovePointer(0, 0);
        script::Button(false);
        start = RawTicks();
        c.steps();
        int32_t shown = ResultNone;
        At(45, [&shown] { shown = dialogResult; });
        Key(60, SDLK_ESCAPE);
        Run(TwoPlayerDialog);
        EXPECT_FALSE(script::windowClosed) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(dialogResult, c.result == ResultNone ? ResultEscape : c.result) << c.name;
    }
}

// The router file of the data home: the fake router's URL, or another line.
void ChooseRouter(const TempDataHome &home, const std::string &line)
{
    std::filesystem::create_directories(home.folder());
    std::ofstream(home.folder() + "FizzbaneRouter.txt") << line << "\n";
}

// Inside a step of the script: waits, in real time and without moving the dialog's
// clock, until the router has answered the host (or refused, or is not asked).
void AwaitRouter()
{
    for (int k = 0; k < 2000 && PortMapStep(Milliseconds()) == PortMapAsking; k++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(TwoPlayerChoice, EveryWayOutLeadsToAGameOrBackToTheMenu)
{
    TempDataHome home; // the join entry reads its remembered address
    FakeIgd router;    // the host asks it for the port
    ChooseRouter(home, router.DescriptionUrl());
    size_t removalsAsked = 0;
    struct Case {
        const char *name;
        std::vector<std::pair<int32_t, SDL_Keycode>> keys;
        bool closeWindow, started, hosts;
    } cases[] = {
        {"Same keyboard", {{30, SDLK_DOWN}, {33, SDLK_RETURN}}, false, true, false},
        {"Escape", {{30, SDLK_ESCAPE}}, false, false, false},
        {"hosting given up",
         {{30, SDLK_DOWN}, {33, SDLK_DOWN}, {36, SDLK_RETURN}, {100, SDLK_ESCAPE}}, false, false, true},
        {"joining given up",
         {{30, SDLK_DOWN}, {33, SDLK_DOWN}, {36, SDLK_DOWN}, {39, SDLK_RETURN}, {100, SDLK_ESCAPE}}, false,
         false, false},
        {"the window closed while hosting",
         {{30, SDLK_DOWN}, {33, SDLK_DOWN}, {36, SDLK_RETURN}}, true, false, true},
    };
    for (const Case &c : cases) {
        script::Install();
        start = RawTicks();
        quitRequested = false;
        gameSetUp = false;
        gameType = -1;
        uint16_t hostPort = 0;
        size_t requestsBefore = router.Requests().size();
        for (const auto &key : c.keys) Key(key.first, key.second);
        At(60, AwaitRouter);
        At(90, [&hostPort] { hostPort = NetConnectedNow() ? 0 : NetLocalPort(); });
        At(c.closeWindow ? 120 : 600, script::CloseWindow);
        bool started = ChooseTwoPlayerGame();
        EXPECT_EQ(started, c.started) << c.name;
        EXPECT_EQ(gameSetUp, c.started) << c.name;
        EXPECT_EQ(quitRequested, c.closeWindow) << c.name;
        EXPECT_FALSE(onlineGameRunning) << c.name;
        if (c.started) {
            EXPECT_EQ(gameType, 2) << c.name;
            EXPECT_EQ(players[0].control, Keyboard) << c.name;
            EXPECT_EQ(players[1].control, Keyboard) << c.name;
        }
        EXPECT_EQ(hostPort != 0, c.hosts) << c.name << ": listening while the host waits";
        if (hostPort != 0) {
            // Whatever way it ended, the port the host listened on is free again.
            EXPECT_TRUE(NetOpenHost(hostPort)) << c.name << ": port " << hostPort;
            NetClose(0);
        }
        // The router forwarded the port while hosting, and no longer does: the way out
        // itself asked for the removal.
        if (c.hosts) {
            EXPECT_TRUE(router.WaitFor("DeletePortMapping", ++removalsAsked, 10000)) << c.name;
        }
        ASSERT_TRUE(PortMapShutdown(10000)) << c.name;
        std::vector<FakeRequest> requests = router.Requests();
        size_t adds = 0, removals = 0;
        for (size_t k = requestsBefore; k < requests.size(); k++) {
            std::string port = requests[k].args["NewExternalPort"];
            adds += requests[k].action == "AddPortMapping" && port == std::to_string(hostPort);
            removals += requests[k].action == "DeletePortMapping" && port == std::to_string(hostPort);
        }
        EXPECT_EQ(adds, c.hosts ? 1u : 0u) << c.name;
        EXPECT_EQ(removals, c.hosts ? 1u : 0u) << c.name;
        EXPECT_TRUE(router.Mappings().empty()) << c.name;
    }
}

// What the host dialog says of the router, and that hosting goes on when it did not
// open the port.
TEST_F(TwoPlayerChoice, TheHostDialogGivesTheRoutersAddressOrSaysToForwardThePort)
{
    TempDataHome home;
    struct Case {
        const char *name;
        const char *action; // the request the router answers as below; null: it is off
        FakeAnswer answer;
        bool opened;
    } cases[] = {
        {"a router that opens the port", "AddPortMapping", AnswerNormally, true},
        {"a router that refuses", "AddPortMapping", AnswerRefusing, false},
        {"a router that answers garbage", "description", AnswerGarbage, false},
        {"a router that never answers", "GetExternalIPAddress", AnswerNever, false},
        {"the router turned off", nullptr, AnswerNormally, false},
    };
    for (const Case &c : cases) {
        FakeIgd router;
        if (c.action) router.Answer(c.action, c.answer);
        ChooseRouter(home, c.action ? router.DescriptionUrl() : "off");
        script::Install();
        start = RawTicks();
        std::string label, address;
        uint16_t listening = 0;
        bool open = false;
        Key(30, SDLK_DOWN);
        Key(33, SDLK_DOWN);
        Key(36, SDLK_RETURN);
        // The silent router has the request; from here the dialog's own clock runs out
        // the step's limit (three seconds, 180 ticks).
        At(60, [&] {
            if (c.answer == AnswerNever) ASSERT_TRUE(router.WaitFor(c.action, 1, 10000));
            else AwaitRouter();
        });
        At(260, [&] {
            label = HostRouterLabel();
            address = HostRouterAddress();
            listening = NetConnectedNow() ? 0 : NetLocalPort();
        });
        NoteOpen(262, &open);
        Key(270, SDLK_ESCAPE);
        EXPECT_FALSE(ChooseTwoPlayerGame()) << c.name;
        EXPECT_TRUE(open) << c.name << ": hosting goes on";
        EXPECT_NE(listening, 0) << c.name << ": hosting goes on";
        std::string port = std::to_string(listening);
        if (c.opened) {
            EXPECT_EQ(label, "For a player on the internet:") << c.name;
            EXPECT_EQ(address, std::string(FakeIgd::external) + ":" + port) << c.name;
        } else {
            std::string said = c.action ? "The router did not open the port" : "The router was not asked";
            EXPECT_EQ(label, said + ": forward UDP port " + port + " to this machine") << c.name;
            EXPECT_EQ(address, "") << c.name;
        }
        router.LetGo();
        ASSERT_TRUE(PortMapShutdown(10000)) << c.name;
        EXPECT_TRUE(router.Mappings().empty()) << c.name;
        if (!c.action) {
            EXPECT_TRUE(router.Requests().empty()) << c.name;
        }
    }
}

// ---------------------------------------------------------------- JoinDialog

class JoinEntry : public DialogRun {
  protected:
    TempDataHome home;
    std::string AddressFile() { return home.folder() + "FizzbaneAddress.txt"; }
    // The message above the entry at a tick.
    void NoteMessage(int32_t ticks, std::string *message)
    {
        At(ticks, [message] { *message = NetDialogMessage(); });
    }
};

TEST_F(JoinEntry, OnlyTheCharactersOfAnAddressAreTyped)
{
    struct Case {
        std::string typed;
        int backspaces;
        std::string address;
    } cases[] = {
        {"192.168.1.20:27961", 0, "192.168.1.20:27961"},
        {"my-host_2.Example", 0, "my-host_2.Example"},
        {"a b/c~d@e", 0, "abcde"}, // a space, '/' and '@' are no part of one; '~' has no glyph
        {"abc", 2, "a"},
        {"ab", 5, ""},
        {std::string(200, '7'), 0, std::string(AddressSize - 1, '7')},
    };
    for (const Case &c : cases) {
        script::Install();
        start = RawTicks();
        OpenJoinEntry();
        Type(30, c.typed);
        int32_t t = 30 + (int32_t)c.typed.size();
        for (int k = 0; k < c.backspaces; k++) Key(t + k, SDLK_BACKSPACE);
        Key(t + c.backspaces + 2, SDLK_ESCAPE);
        Run(JoinDialog);
        EXPECT_FALSE(script::windowClosed) << c.typed;
        EXPECT_EQ(dialogResult, ResultEscape) << c.typed;
        EXPECT_EQ(std::string(joinAddress), c.address) << c.typed;
        EXPECT_TRUE(FrameUnchanged()) << c.typed;
    }
    EXPECT_FALSE(std::filesystem::exists(AddressFile())) << "only Return remembers an address";
}

TEST_F(JoinEntry, AnAddressThatCannotBeReadStaysInTheEntryWithTheReason)
{
    const char *const bad[] = {"host:", ":27960", "host:70000", "host:port"};
    for (const char *text : bad) {
        script::Install();
        start = RawTicks();
        OpenJoinEntry();
        std::string prompt = NetDialogMessage(), reason, afterEdit;
        Type(30, text);
        int32_t t = 30 + (int32_t)strlen(text);
        Key(t + 2, SDLK_RETURN);
        NoteMessage(t + 5, &reason);
        Key(t + 8, SDLK_BACKSPACE);
        NoteMessage(t + 11, &afterEdit);
        Key(t + 14, SDLK_ESCAPE);
        Run(JoinDialog);
        EXPECT_EQ(dialogResult, ResultEscape) << text << ": open until Escape";
        EXPECT_NE(reason.find("name or address"), std::string::npos) << text << ": " << reason;
        EXPECT_EQ(afterEdit, prompt) << text << ": an edit brings the prompt back";
    }
    EXPECT_FALSE(std::filesystem::exists(AddressFile())) << "an unread address is not kept";
}

TEST_F(JoinEntry, ACharacterTypedInTheFrameOfReturnIsPartOfTheAddress)
{
    std::string connecting;
    OpenJoinEntry();
    Type(30, "127.0.0.1:9");
    Key(40, SDLK_RETURN); // the tick of the last character
    NoteMessage(50, &connecting);
    Key(55, SDLK_ESCAPE);
    Run(JoinDialog);
    EXPECT_EQ(connecting, "Connecting to 127.0.0.1:9...");
}

TEST_F(JoinEntry, OpensOnTheRememberedAddressAndReturnRemembersAndConnects)
{
    SaveLastAddress("127.0.0.1:4000");
    OpenJoinEntry();
    EXPECT_STREQ(joinAddress, "127.0.0.1:4000");
    std::string connecting;
    bool openWhileConnecting = false;
    // Port 9 of this machine: nothing answers, and Escape gives up the wait.
    for (int k = 0; k < 4; k++) Key(30 + k, SDLK_BACKSPACE);
    Type(36, "9");
    Key(40, SDLK_RETURN);
    NoteMessage(45, &connecting);
    Type(50, "5");
    NoteOpen(60, &openWhileConnecting);
    Key(62, SDLK_ESCAPE);
    Run(JoinDialog);
    EXPECT_EQ(dialogResult, ResultEscape);
    EXPECT_TRUE(openWhileConnecting);
    EXPECT_EQ(connecting, "Connecting to 127.0.0.1:9...");
    EXPECT_STREQ(joinAddress, "127.0.0.1:9") << "typing waits while it connects";
    std::ifstream file(AddressFile());
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "127.0.0.1:9");
}

} // namespace
