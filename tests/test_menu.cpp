// test_menu.cpp -- the main menu: hit test, glow, pointer row, catches, layouts and choosing.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/font.h"
#include "match_fixture.h"
#include "prefs/prefs.h"
#include "screens/match.h"
#include "screens/autopilot.h"
#include "screens/dialog.h"
#include "screens/dialogs.h"
#include "screens/menu.h"
#include "screens/records.h"
#include "screens/tutorial.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"
#include "virtualpad.h"

namespace {

MPoint At(int v, int h) { return {(int16_t)v, (int16_t)h}; }

class MenuRules : public testing::Test {
  protected:
    bool savedWide = widescreen;
    void SetUp() override { ResetMenuItems(); }
    void TearDown() override { widescreen = savedWide; }
};

TEST_F(MenuRules, HitTestFindsTheEntryUnderThePointerThatCanBeChosen)
{
    widescreen = false;
    struct Case {
        int v, h, entry;
    } cases[] = {
        {455, 418, MenuQuit}, // the middle of Quit
        {433, 390, MenuQuit}, // its top-left corner is inside
        {476, 445, MenuQuit}, // its last row and column
        {477, 418, -1},       // bottom and right are outside
        {455, 446, -1},
        {250, 300, 1}, // the games
        {320, 300, 2},
        {390, 300, 3},
        {427, 300, 3}, // Solitaire's last row
        {428, 300, -1}, // the gap above "High Scores"
        {429, 300, MenuHighScores},
        {477, 389, MenuHighScores}, // its last row and column
        {180, 300, 0},  // "Tutorial Mode"
        {30, 400, 6},   // "Credits"
        {455, 230, 5},  // "Controls"
        {20, 20, -1},   // the margin
        {-5, 418, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(MenuHitTest(At(c.v, c.h)), c.entry) << c.v << "," << c.h;
}

TEST_F(MenuRules, GlowDimsTowardFullBrightnessAndBackToRestInStepsOfSix)
{
    struct Case {
        int weight;
        bool pointed;
        int rest, next;
    } cases[] = {
        {150, true, 150, 144}, {5, true, 150, 0},    {0, true, 150, 0},
        {0, false, 150, 6},    {146, false, 150, 150}, {150, false, 150, 150},
        {0, false, 192, 6},    {190, false, 192, 192},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextGlowWeight(c.weight, c.pointed, c.rest), c.next)
            << c.weight << (c.pointed ? " pointed" : " resting");
    widescreen = true;
    EXPECT_EQ(MenuRestWeight(), 150);
    widescreen = false;
    EXPECT_EQ(MenuRestWeight(), 192);
}

TEST_F(MenuRules, GradedColoursTruncateTheWholeSumNotTheStep)
{
    struct Case {
        int from, to, k, n, channel;
    } cases[] = {
        {247, 237, 1, 20, 246},  // "Solitaire Fizzbane" green: 246.47, not 247 - 0
        {204, 101, 5, 15, 167},  // "Tutorial Mode" red: 167.21, not 204 - 36
        {35, 81, 10, 18, 62},    // rising channels were right already
        {67, 74, 0, 15, 67},     // the first character
        {64, 62, 9, 10, 62},     // the last character takes the last colour exactly
    };
    for (const Case &c : cases)
        EXPECT_EQ(GradedChannel(c.from, c.to, c.k, c.n), c.channel)
            << c.from << " to " << c.to << " k " << c.k;
}

TEST_F(MenuRules, PointerRowIsClampedToTwentyRowsAboveTheFloor)
{
    struct Case {
        bool wide;
        int row, clamped;
    } cases[] = {
        {true, 399, 399}, {true, 400, 400}, {true, 401, 400},  {true, 30000, 400},
        {true, -40, -40}, {false, 460, 460}, {false, 479, 460}, {false, 419, 419},
    };
    for (const Case &c : cases) {
        widescreen = c.wide;
        EXPECT_EQ(ClampPointerRow((int16_t)c.row), c.clamped) << c.row << " wide " << c.wide;
    }
    widescreen = true;
    EXPECT_EQ(MenuFloor(), 420);
    widescreen = false;
    EXPECT_EQ(MenuFloor(), 480);
}

TEST_F(MenuRules, APointerLowInTheMarginAndBesideTheCandyCatchesIt)
{
    const MRect candy = {396, 50, 420, 74}; // landed on the widescreen floor
    struct Case {
        int v, h;
        bool caught;
    } cases[] = {
        {400, 60, true},  // at the lowest row the pointer can have, over the candy
        {360, 60, true},  // the top of the band
        {359, 60, false}, // above it
        {400, 20, true},  // left - 30
        {400, 19, false},
        {400, 84, true}, // right + 10
        {400, 85, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PointerCatches(At(c.v, c.h), &candy, 420), c.caught) << c.v << "," << c.h;
    // The rule can be met at all: a pointer at the bottom of the window counts as on
    // the lowest allowed row, which lies in the band.
    widescreen = true;
    EXPECT_TRUE(PointerCatches(At(ClampPointerRow(419), 60), &candy, MenuFloor()));
    widescreen = false;
    const MRect low = {456, 50, 480, 74};
    EXPECT_TRUE(PointerCatches(At(ClampPointerRow(479), 60), &low, MenuFloor()));
}

// The whole menu on the dummy video driver, with a clock that runs a script of input
// events as it passes given ticks. A quit event at the end keeps a faulty menu from
// running for ever and tells whether the menu ended before it.
using script::Button;
using script::CloseWindow;
using script::MovePointer;

// The pad of the menu tests that plug one in (PlugInPad, before the menu opens); the
// fixture pulls it out again.
VirtualPad menuPad;
void PlugInPad()
{
    OpenPadSubsystem();
    menuPad.PlugIn();
}

// On the match fixture, so that a chosen game can be set up and started: boards, their
// pictures and the play-screen background are there, and the script's clock takes over
// from the fixture's where it stands.
class MenuRun : public MatchTest {
  protected:
    TempResourceFolder folder;
    bool savedWide = widescreen;
    int32_t start = 0;

    void SetUp() override
    {
        MatchTest::SetUp();
        SDL_FreeSurface(FrameSurface); // the test window brings its own
        FrameSurface = nullptr;
        script::Install();
        quitRequested = false;
        MovePointer(0, 0); // the last test's pointer must not linger over an entry
        start = RawTicks();
    }
    void TearDown() override
    {
        CloseTestWindow();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // a script's unread events
        widescreen = savedWide;
        quitRequested = false;
        mouseButtonDown = 0;
        if (menuPad.PluggedIn()) {
            menuPad.Unplug();
            ClosePadSubsystem();
        }
        MatchTest::TearDown();
    }
    void Open(bool wide, uint32_t pictureColour)
    {
        widescreen = wide;
        WriteSolidPicture(folder, 302, 640, 480, pictureColour);
        WriteSolidFont(folder, 250, fontCharacterSets[0], 5, 12);
        LoadFont(GetFont(250), 250, fontCharacterSets[0]);
        OpenTestWindow();
    }
    uint32_t FrameRGB(int x, int y) { return Pixel32At(FrameSurface, x, y) & 0xFFFFFF; }

  public:
    // Steps at ticks after the start; the opening's fade-in takes about 40 ticks.
    void At(int32_t ticks, std::function<void()> action) { script::At(start + ticks, action); }
};

TEST_F(MenuRun, ClosingTheWindowEndsTheMenu)
{
    Open(true, 0x808080);
    At(60, CloseWindow);
    ShowMainMenu();
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(focusRegainedHook, DoNothingHook);
    quitRequested = true; // a menu asked to open after a quit returns at once
    int32_t before = RawTicks();
    ShowMainMenu();
    EXPECT_EQ(RawTicks(), before);
}

// Ways of pointing and pressing, each with the entry it must choose, or -1 for none (the
// script then closes the window). The chosen entry is told by its own effect: the game it
// sets up and starts, or the quit.
struct ClickCase {
    const char *name;
    bool wide;
    std::function<void()> beforeOpening;
    std::vector<std::pair<int32_t, std::function<void()>>> steps; // ticks after the start
    int chosen;
};

// Window places on the entries: the 4:3 rects of picture 302, and in widescreen (shown
// from frame row 60) the texts from column 225 on rows 209 + 24 N.
const int OnePlayerX = 300, OnePlayerY = 250, TwoPlayerX = 300, TwoPlayerY = 320;
const int SolitaireX = 300, SolitaireY = 390, QuitX = 418, QuitY = 455;

// Actions at ticks after the dialog that asks how to play starts to take keys; its box
// stands open 25 ticks later.
void AfterTheChoiceOpens(std::vector<std::pair<int32_t, std::function<void()>>> actions)
{
    struct Progress {
        int32_t opened = -1;
        size_t done = 0;
    };
    auto p = std::make_shared<Progress>();
    script::OnEverySleep([p, actions] {
        if (p->opened == -1 && keyCaptureOn) p->opened = RawTicks();
        while (p->opened >= 0 && p->done < actions.size() && RawTicks() - p->opened >= actions[p->done].first)
            actions[p->done++].second();
    });
}

// "Two Player Game" asks how to play: Down lights "Same keyboard" and Return takes it; the
// button still held from the menu chooses nothing there.
void TakeSameKeyboard()
{
    AfterTheChoiceOpens({{25, [] { script::PressKey(SDLK_DOWN); }}, {28, [] { script::PressKey(SDLK_RETURN); }}});
}

std::vector<std::pair<int32_t, std::function<void()>>> RestThenPress(int x, int y)
{
    return {{60, [x, y] { MovePointer(x, y); }}, {70, [] { Button(true); }}};
}

const ClickCase clickCases[] = {
    {"RestOnQuitThenPress", false, nullptr, RestThenPress(QuitX, QuitY), MenuQuit},
    {"RestOnOnePlayerThenPress", false, nullptr, RestThenPress(OnePlayerX, OnePlayerY), 1},
    // Row 479 lies below Quit (rows 433..476); clamped to 460 it is on it.
    {"BelowTheLowestRowCountsAsOnIt", false, nullptr, RestThenPress(QuitX, 479), MenuQuit},
    // The window's last row is frame row 419, which counts as row 400: on Quit (377..405).
    {"WidescreenBottomRowCountsAsOnQuit", true, nullptr, RestThenPress(240, 359), MenuQuit},
    // The pointer must have been over the entry in the previous frame: pointer and button
    // arrive together, and the button is up again before the next frame.
    {"PressedAsThePointerArrivesAndLetGo", false, nullptr,
     {{60, [] { MovePointer(OnePlayerX, OnePlayerY), Button(true); }}, {61, [] { Button(false); }}},
     -1},
    {"PressedAsThePointerArrivesAndHeld", false, nullptr,
     {{60, [] { MovePointer(TwoPlayerX, TwoPlayerY), Button(true), TakeSameKeyboard(); }}}, 2},
    {"ClickShorterThanAFrame", false, nullptr,
     {{60, [] { MovePointer(SolitaireX, SolitaireY); }}, {70, [] { Button(true), Button(false); }}}, 3},
    {"ClickHeldFromBeforeTheMenuOpened", false, [] { MovePointer(OnePlayerX, OnePlayerY), Button(true); },
     {{100, [] { Button(false); }}}, -1},
};

// Keys and pad buttons, each pressed (and a button let go) three ticks after the one before,
// from tick 60 on.
struct Press {
    SDL_Keycode key;          // or 0 for a pad button
    SDL_GameControllerButton button;
};
Press K(SDL_Keycode key) { return {key, SDL_CONTROLLER_BUTTON_INVALID}; }
Press P(SDL_GameControllerButton button) { return {0, button}; }
std::vector<std::pair<int32_t, std::function<void()>>> Presses(std::vector<Press> presses, int32_t from = 60)
{
    std::vector<std::pair<int32_t, std::function<void()>>> steps;
    for (const Press &p : presses) {
        if (p.key) {
            steps.push_back({from, [p] { script::PressKey(p.key); }});
        } else {
            steps.push_back({from, [p] { menuPad.Button(p.button, true); }});
            steps.push_back({from + 1, [p] { menuPad.Button(p.button, false); }});
        }
        from += 3;
    }
    return steps;
}
const auto Down = SDL_CONTROLLER_BUTTON_DPAD_DOWN, Right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
           PadA = SDL_CONTROLLER_BUTTON_A, PadB = SDL_CONTROLLER_BUTTON_B;

// "Two Player Game" chosen with a pad: its d-pad lights "Same keyboard" and its A takes it
// there too.
void TakeSameKeyboardWithThePad()
{
    AfterTheChoiceOpens({{25, [] { menuPad.Button(Down, true); }},
                         {26, [] { menuPad.Button(Down, false); }},
                         {28, [] { menuPad.Button(PadA, true); }},
                         {29, [] { menuPad.Button(PadA, false); }}});
}

// The steps of a case followed by more.
std::vector<std::pair<int32_t, std::function<void()>>> Then(
    std::vector<std::pair<int32_t, std::function<void()>>> steps,
    std::vector<std::pair<int32_t, std::function<void()>>> more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The same entries chosen with the arrow keys and Return, and with a pad's d-pad and A.
const ClickCase stepCases[] = {
    {"KeysDownTwiceThenReturn", false, nullptr, Presses({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)}), 1},
    {"KeypadEnterChoosesToo", false, nullptr, Presses({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_KP_ENTER)}), 1},
    {"KeysDownTheWidescreenListToQuit", true, nullptr,
     Presses({K(SDLK_UP), K(SDLK_UP), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN),
              K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)}),
     MenuQuit},
    {"PadDownFourTimesThenA", false, PlugInPad, Presses({P(Down), P(Down), P(Down), P(Down), P(PadA)}), 3},
    {"PadAlongTheBottomRowToQuit", false, PlugInPad,
     Presses({P(Down), P(Down), P(Down), P(Down), P(Down), P(Right), P(PadA)}), MenuQuit},
    {"PadChoosesTwoPlayersAndSameKeyboard", true, PlugInPad,
     Then(Presses({P(Down), P(Down), P(Down), P(PadA)}), {{69, TakeSameKeyboardWithThePad}}), 2},
    // Steps start from the entry under the pointer, and a pointer resting there leaves
    // the glow to the keys.
    {"KeysMoveOnFromThePointedEntry", false, nullptr,
     Then({{55, [] { MovePointer(OnePlayerX, OnePlayerY); }}}, Presses({K(SDLK_DOWN), K(SDLK_DOWN), K(SDLK_RETURN)}, 70)),
     3},
    // Escape, B and Start go back from nowhere; Return with nothing glowing chooses nothing.
    {"BackAndChooseWithNothingLit", false, PlugInPad,
     Presses({K(SDLK_ESCAPE), P(PadB), P(SDL_CONTROLLER_BUTTON_START), K(SDLK_RETURN), P(PadA)}), -1},
};

// Return, keypad Enter and a pad's A choose only an entry that the keys or the d-pad lit:
// not "Quit" while the pointer rests on it, nor once the pointer has moved onto it after
// the keys lit another. From nothing, two steps down light "One Player Game"; from "Quit",
// one step up lights "Solitaire Fizzbane".
std::vector<ClickCase> KeysChooseOnlyWhatTheyLit()
{
    enum Lighting { PointerResting, LitByKeys, Both, PointerMovedAfterKeys };
    static const char *const lightingNames[] = {"PointerResting", "LitByKeys", "Both", "PointerMovedAfterKeys"};
    static const char *const chooserNames[] = {"Return", "KeypadEnter", "PadA"};
    static std::deque<std::string> names; // the cases keep pointers to them
    std::vector<ClickCase> cases;
    for (int lighting = PointerResting; lighting <= PointerMovedAfterKeys; lighting++)
        for (int chooser = 0; chooser < 3; chooser++) {
            bool pad = chooser == 2;
            Press up = pad ? P(SDL_CONTROLLER_BUTTON_DPAD_UP) : K(SDLK_UP);
            Press down = pad ? P(Down) : K(SDLK_DOWN);
            Press choose = pad ? P(PadA) : K(chooser == 0 ? SDLK_RETURN : SDLK_KP_ENTER);
            std::vector<std::pair<int32_t, std::function<void()>>> steps;
            if (lighting == PointerResting || lighting == Both)
                steps.push_back({55, [] { MovePointer(QuitX, QuitY); }});
            std::vector<Press> presses;
            if (lighting == LitByKeys || lighting == PointerMovedAfterKeys) presses = {down, down};
            if (lighting == Both) presses = {up};
            steps = Then(steps, Presses(presses, 70));
            int32_t chooseAt = 70 + 3 * (int32_t)presses.size();
            if (lighting == PointerMovedAfterKeys) {
                steps.push_back({chooseAt, [] { MovePointer(QuitX, QuitY); }});
                chooseAt += 10;
            }
            steps = Then(steps, Presses({choose}, chooseAt));
            const int chosen[] = {-1, 1, 3, -1};
            names.push_back(std::string(lightingNames[lighting]) + "_" + chooserNames[chooser]);
            cases.push_back({names.back().c_str(), false, pad ? PlugInPad : nullptr, steps, chosen[lighting]});
        }
    return cases;
}

class MenuClick : public MenuRun, public testing::WithParamInterface<ClickCase> {};

TEST_P(MenuClick, ChoosesItsEntryWhoseEffectFollows)
{
    const ClickCase &c = GetParam();
    gameType = -1;
    players[0].control = players[1].control = Absent;
    Open(c.wide, 0x808080);
    if (c.beforeOpening) c.beforeOpening();
    for (const auto &step : c.steps) At(step.first, step.second);
    At(400, CloseWindow); // ends a menu in which nothing was chosen
    ShowMainMenu();
    bool game = c.chosen >= 1 && c.chosen <= 3;
    EXPECT_EQ(script::windowClosed, c.chosen < 0);
    EXPECT_EQ(gameSetUp, game);
    EXPECT_EQ(quitRequested, !game);
    EXPECT_EQ(focusRegainedHook, DoNothingHook);
    EXPECT_EQ(FrameBrightness(), game ? 1.0f : 0.0f) << "a game fades in, a quit leaves the screen dark";
    const int rightControl[4] = {0, Computer, Keyboard, Absent};
    if (game) {
        EXPECT_EQ(players[0].control, Keyboard);
        EXPECT_EQ(players[1].control, rightControl[c.chosen]);
        EXPECT_EQ(gameType, c.chosen == 2 ? 2 : 1);
        EXPECT_EQ(credits, c.chosen == 3 ? 1 : 5);
        EXPECT_EQ(players[0].mode, c.chosen == 2 ? ChoosingHandicap : Ready) << "the round has started";
    } else {
        EXPECT_EQ(gameType, -1) << "no game was set up";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, MenuClick, testing::ValuesIn(clickCases),
                         [](const testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Steps, MenuClick, testing::ValuesIn(stepCases),
                         [](const testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(KeysChooseOnlyWhatTheyLit, MenuClick, testing::ValuesIn(KeysChooseOnlyWhatTheyLit()),
                         [](const testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

// The screen before the menu has faded out with the drop key still held (the board
// filled as it was down): the menu waits for it in full view, not on a black screen.
TEST_F(MenuRun, AKeyHeldFromTheScreenBeforeIsWaitedOutWithTheMenuInView)
{
    Open(false, 0x808080);
    SetFrameBrightness(0.0f);
    keys[SDL_SCANCODE_X] = 1;
    float brightnessWhileHeld = -1.0f;
    uint32_t shownWhileHeld = 0;
    At(100, [&] {
        brightnessWhileHeld = FrameBrightness();
        shownWhileHeld = FrameRGB(320, 140);
    });
    At(150, [&] { keys[SDL_SCANCODE_X] = 0; });
    At(400, CloseWindow);
    ShowMainMenu();
    EXPECT_EQ(brightnessWhileHeld, 1.0f) << "the menu has faded in before the wait";
    EXPECT_EQ(shownWhileHeld, 0x808080u);
    EXPECT_TRUE(script::windowClosed);
}

// "Tutorial Mode", the entry a first step lights, chosen with Return: the scripted player
// takes the left board on the tutorial's level, at the script's first command.
TEST_F(MenuRun, KeysChooseTutorialMode)
{
    Open(false, 0x808080);
    players[0].control = players[1].control = Keyboard;
    for (const auto &step : Presses({K(SDLK_DOWN), K(SDLK_RETURN)})) At(step.first, step.second);
    At(400, CloseWindow); // ends a menu in which nothing was chosen
    ShowMainMenu();
    EXPECT_FALSE(script::windowClosed) << "the choice ended the menu";
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(players[0].control, Autopilot);
    EXPECT_EQ(players[1].control, Absent);
    EXPECT_EQ(level, TutorialLevel);
    EXPECT_EQ(CurrentScriptCommand(), &tutorialScript[0]);
    EXPECT_EQ(FrameBrightness(), 1.0f) << "the tutorial's round has faded in";
}

TEST_F(MenuRun, APadRollsTheCreditsAndItsPressBringsTheMenuBack)
{
    const uint32_t creditsColour = 0x305070;
    WriteSolidPicture(folder, 301, 640, 480, creditsColour);
    Open(false, 0x808080);
    PlugInPad();
    bool creditsShown = false, menuBack = false;
    // "Credits" sits above "Tutorial Mode": the first step lights the first entry.
    for (const auto &step : Presses({P(SDL_CONTROLLER_BUTTON_DPAD_UP), P(SDL_CONTROLLER_BUTTON_DPAD_UP), P(PadA)}))
        At(step.first, step.second);
    At(250, [&] { creditsShown = FrameRGB(500, 200) == creditsColour; });
    for (const auto &step : Presses({P(SDL_CONTROLLER_BUTTON_X)}, 260)) At(step.first, step.second);
    At(400, [&] { menuBack = FrameRGB(320, 140) == 0x808080u; });
    At(500, CloseWindow);
    ShowMainMenu();
    EXPECT_TRUE(creditsShown);
    EXPECT_TRUE(menuBack) << "a pad's press ended the credits, as a click does";
    EXPECT_TRUE(script::windowClosed);
}

// "High Scores", below "Solitaire Fizzbane", chosen with a pad: the table stays up over a
// level's background until a button is held, then the best combo's replay starts.
TEST_F(MenuRun, APadShowsTheHighScoresAndTheReplayFollows)
{
    const uint32_t background = 0x203040;
    for (int set = 0; set < 12; set++) WriteSolidPicture(folder, 100 * set + 1001, 640, 480, background);
    WriteSolidFont(folder, 251, fontCharacterSets[1], 12, 16);
    const FontRecord savedNameFont = *GetFont(251); // given back for the tests after this one
    *GetFont(251) = FontRecord{};
    LoadFont(GetFont(251), 251, fontCharacterSets[1]);
    ResetBestCombo();
    Open(false, 0x808080);
    PlugInPad();
    for (const auto &step : Presses({P(Down), P(Down), P(Down), P(Down), P(Down), P(PadA)}))
        At(step.first, step.second);
    bool tableShown = false;
    At(260, [&] { tableShown = FrameRGB(630, 8) == background; });
    At(300, [] { menuPad.Button(SDL_CONTROLLER_BUTTON_X, true); });
    At(340, [] { menuPad.Button(SDL_CONTROLLER_BUTTON_X, false); });
    At(700, CloseWindow); // ends a menu that did not go on to the replay
    ShowMainMenu();
    EXPECT_TRUE(tableShown) << "the table's background was not on screen";
    EXPECT_FALSE(script::windowClosed) << "the replay ended the menu";
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(players[0].control, Autopilot);
    EXPECT_EQ(players[1].control, Absent);
    EXPECT_EQ(level, TutorialLevel) << "the default best combo's level";
    EXPECT_EQ(FrameBrightness(), 1.0f) << "the replay has faded in";
    ResetBestCombo();
    SDL_FreeSurface(GetFont(251)->surface);
    *GetFont(251) = savedNameFont;
}

TEST_F(MenuRun, APadOpensControlsAndStepsToOK)
{
    Open(false, 0x808080);
    PlugInPad();
    RestoreDefaultKeyBindings();
    // High Scores, then Controls to its left; in the dialog (open well before tick 230)
    // the first step lights "1P Left", four more lead down to OK.
    for (const auto &step : Presses({P(Down), P(Down), P(Down), P(Down), P(Down),
                                     P(SDL_CONTROLLER_BUTTON_DPAD_LEFT), P(PadA)}))
        At(step.first, step.second);
    for (const auto &step : Presses({P(Down), P(Down), P(Down), P(Down), P(Down), P(PadA)}, 230))
        At(step.first, step.second);
    At(500, CloseWindow);
    ShowMainMenu();
    EXPECT_EQ(dialogResult, 16) << "OK closed the bindings";
    EXPECT_EQ(SelectedBinding(), -1);
    EXPECT_TRUE(script::windowClosed) << "the menu came back and waited for a choice";
}

TEST_F(MenuRun, ThePointedEntryGlowsToFullBrightnessAndTheOthersRest)
{
    Open(false, 0x808080);
    At(60, [] { MovePointer(418, 455); });
    At(120, CloseWindow); // 60 frames: the glow needs 32
    ShowMainMenu();
    EXPECT_EQ(FrameRGB(418, 455), 0x808080u);  // Quit, weight 0
    EXPECT_EQ(FrameRGB(300, 250), 0x202020u);  // One Player Game at rest, weight 192
    EXPECT_EQ(FrameRGB(320, 140), 0x808080u);  // outside every entry: the picture
}

// The 4:3 picture's "Credits" is a round button inside its square entry, over the stars:
// at rest every pixel of the square stays nearly as bright as the picture (weight 6), so
// no dark square cuts through the star field round the button. In widescreen, where the
// entry is a text on black, it rests dimmed like the others.
TEST_F(MenuRun, TheRoundCreditsButtonRestsNearlyAtFullBrightnessIn43)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "widescreen" : "4:3");
        script::Install();
        start = RawTicks();
        quitRequested = false;
        Open(wide, 0x808080);
        At(60, [] { MovePointer(418, 455); }); // on "Quit" in 4:3, in the margin in widescreen
        At(120, CloseWindow);
        ShowMainMenu();
        const MRect r = menuItems[6].rect;
        if (wide) {
            // Its first glyph in its first colour (245, 7, 78), times 106 / 256.
            EXPECT_EQ(FrameRGB(r.left + 1, r.top + 9), 0x650220u) << "its first glyph, dimmed";
        } else {
            int off = 0; // 128 * (256 - 6) / 256 = 125
            for (int y = r.top; y < r.bottom; y++)
                for (int x = r.left; x < r.right; x++) off += FrameRGB(x, y) != 0x7D7D7Du;
            EXPECT_EQ(off, 0) << "pixels of the Credits square not at weight 6";
        }
        EXPECT_EQ(FrameRGB(r.left - 1, r.top + 9), wide ? 0u : 0x808080u) << "beside the entry";
        CloseTestWindow();
    }
}

TEST_F(MenuRun, CreditsGlowsUnderThePointerIn43)
{
    Open(false, 0x808080);
    At(60, [] { MovePointer(400, 30); });
    At(120, CloseWindow);
    ShowMainMenu();
    EXPECT_EQ(FrameRGB(400, 30), 0x808080u);
    EXPECT_EQ(FrameRGB(418, 455), 0x202020u); // Quit at rest
}

TEST_F(MenuRun, CreditsRollAndAClickBringsTheMenuBack)
{
    const uint32_t creditsColour = 0x305070;
    WriteSolidPicture(folder, 301, 640, 480, creditsColour);
    Open(false, 0x808080);
    bool creditsShown = false, menuBack = false;
    At(60, [] { MovePointer(400, 30); });
    At(70, [] { Button(true); });
    At(72, [] { Button(false); });
    // The menu fades out, the credits fade in and scroll for a while.
    At(250, [&] { creditsShown = FrameRGB(500, 200) == creditsColour; });
    At(260, [] { Button(true); });
    At(262, [] { Button(false); });
    At(400, [&] { menuBack = FrameRGB(320, 140) == 0x808080u; });
    At(410, [] { MovePointer(418, 455); });
    At(420, [] { Button(true); });
    At(1000, CloseWindow);
    ShowMainMenu();
    EXPECT_TRUE(creditsShown);
    EXPECT_TRUE(menuBack) << "the menu opened again after the credits";
    EXPECT_FALSE(script::windowClosed) << "Quit was chosen in the reopened menu";
    EXPECT_TRUE(quitRequested);
}

TEST_F(MenuRun, WidescreenDrawsTheTextsInGradedColours)
{
    Open(true, 0x808080);
    At(60, CloseWindow);
    ShowMainMenu();
    const FontRecord *font = GetFont(250);
    for (int i = 0; i < MenuItemCount; i++) {
        const MRect &r = menuItems[i].rect;
        EXPECT_EQ(r.top, 209 + 24 * i);
        EXPECT_EQ(r.left, 225);
        EXPECT_EQ(r.bottom, 237 + 24 * i);
        EXPECT_EQ(r.right, 225 + TextWidth(font, menuItems[i].text));
    }
    // Entry 1 at rest (weight 150): its first glyph in the first colour, its last in
    // the last, each channel times 106 / 256.
    auto rested = [](int r, int g, int b) {
        return (uint32_t)((r * 106 >> 8) << 16 | (g * 106 >> 8) << 8 | (b * 106 >> 8));
    };
    const int glyph = 5, row = 215 + 24 + 3;
    int n = (int)strlen(menuItems[1].text);
    EXPECT_EQ(FrameRGB(225 + 1, row), rested(35, 31, 240));
    EXPECT_EQ(FrameRGB(225 + (n - 1) * glyph + 1, row), rested(81, 237, 252));
    // The picture's top band moves down by 70 rows; the rest of it is gone.
    EXPECT_EQ(FrameRGB(320, 100), 0x808080u);
    EXPECT_EQ(FrameRGB(320, 60), 0u);
}

TEST_F(MenuRun, ControlsRunsTheBindingsDialogAndComesBackToTheMenu)
{
    Open(false, 0x808080);
    RestoreDefaultKeyBindings();
    At(60, [] { MovePointer(230, 455); });
    At(70, [] { Button(true); });
    At(75, [] { Button(false); });
    // The menu fades out, the dialog's backdrop fades in and the box opens: all done
    // well before tick 230.
    At(230, [] { script::Click(200, 240); }); // "1P Left"
    At(240, [] { script::PressKey(SDLK_j); });
    At(250, [] { script::PressKey(SDLK_ESCAPE); });
    At(500, CloseWindow);
    ShowMainMenu();
    EXPECT_EQ(keyBindings[0][KeyLeft], SDLK_j);
    EXPECT_TRUE(script::windowClosed) << "the menu came back and waited for a choice";
    EXPECT_TRUE(quitRequested);
    RestoreDefaultKeyBindings();
}

} // namespace
