// menu.cpp -- the main menu: entries chosen by the pointer, the arrow keys or a pad, their glow, and candies raining in the margins.
#include "screens/menu.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "game/board.h"
#include "game/draw.h"
#include "game/fragments.h"
#include "game/random.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "prefs/prefs.h"
#include "screens/ending.h"
#include "screens/dialog.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "screens/navigate.h"
#include "screens/netdialogs.h"
#include "screens/tutorial.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/changes.h"
#include "video/keyboard.h"
#include "video/present.h"

enum {
    MenuPicture = 302,
    MenuMusic = 13,
    MenuFont = 250,
    ComboFont = 258,
    SlotCount = 16,
    SpawnFrames = 5,
    CandySize = 24,
    FreeSlot = -2,
    Falling = -1,
    BurstStyle = 4,    // the upward fan of fragments
    CatchBand = 60,    // rows above the floor in which the pointer catches
    ComboShown = 10,   // catches in a row before the count appears
    TutorialEntry = 0,
    TwoPlayerEntry = 2,
    ControlsEntry = 5,
    CreditsEntry = 6,
    CreditsRestWeight = 6, // the round button of the 4:3 picture, nearly full brightness
};

// The constant item table; menuItems is copied from it whenever the menu opens.
static const MenuItem itemTable[MenuItemCount] = {
    {"\x03 Tutorial Mode", {204, 67, 137}, {101, 74, 207}, {155, 203, 207, 426}},
    {"\x03 One Player Game", {35, 31, 240}, {81, 237, 252}, {225, 179, 281, 451}},
    {"\x03 Two Player Game", {212, 194, 48}, {255, 196, 56}, {297, 182, 352, 454}},
    {"\x03 Solitaire Fizzbane", {102, 247, 106}, {125, 237, 179}, {358, 183, 428, 458}},
    {"\x03 High Scores", {234, 244, 132}, {192, 218, 85}, {429, 280, 478, 390}},
    {"\x03 Controls", {64, 88, 212}, {62, 87, 205}, {430, 187, 479, 280}},
    {"\x03 Credits", {245, 7, 78}, {254, 128, 156}, {6, 370, 59, 423}},
    {"\x03 Quit", {107, 105, 106}, {169, 167, 168}, {433, 390, 477, 446}},
};

// Who plays the left and the right board in the games of entries 1, 2 and 3.
static const int8_t gameControls[3][2] = {
    {Keyboard, Computer}, {Keyboard, Keyboard}, {Keyboard, Absent}};

MenuItem menuItems[MenuItemCount];

// One candy of the margins. state: -2 free, -1 falling, 1, 3, .. 19 bursting.
struct MenuZorad {
    int32_t state, side, colour;
    MRect rect;
};

static MenuZorad zorads[SlotCount];
static int entryWeight[MenuItemCount]; // darkening toward black, 0..256
static SDL_Surface *menuPicture;       // P: the entries at full brightness
static SDL_Surface *menuSurface;       // S: the menu as shown, margins included
static bool repaintWhole;              // set when the window regains focus
static int pointedEntry;               // under the pointer in the last frame; a click chooses it
static KeyGlow keyGlow;                // the entry the arrow keys or a pad lit
static int spawnCountdown;
static int32_t nextFrameTick;
static int32_t frameStep;
static int shownCursor;
static uint32_t pressesSeen; // mousePressCount at the previous frame's choice test
// Per margin: the columns candies may draw on, so fragments never cut into the
// entries, and the catch count with the brightness of its COMBO and MISS texts.
static SDL_Rect marginClip[2];
static int32_t catchCount[2], comboBrightness[2], missBrightness[2];
// Changed areas of this frame: left margin, right margin, entries.
enum { LeftArea = 0, RightArea = 1, EntryArea = 2 };
static MRect changedArea[3];

static const SDL_Rect catchBox[2] = {{30, 360, 110, 30}, {530, 360, 110, 30}};

// ---------------------------------------------------------------- pure parts

void ResetMenuItems(void) { memcpy(menuItems, itemTable, sizeof menuItems); }

int MenuRestWeight(void) { return widescreen ? 150 : 192; }

int EntryRestWeight(int entry)
{
    return !widescreen && entry == CreditsEntry ? CreditsRestWeight : MenuRestWeight();
}

int MenuFloor(void) { return widescreen ? 420 : 480; }

int16_t ClampPointerRow(int16_t row)
{
    int16_t lowest = (int16_t)(MenuFloor() - 20);
    return row > lowest ? lowest : row;
}

int MenuHitTest(MPoint pointer)
{
    uint32_t packed = PackMPoint(pointer);
    for (int i = 0; i < MenuItemCount; i++)
        if (PointInMRect(packed, &menuItems[i].rect)) return i;
    return -1;
}

int GradedChannel(int from, int to, int k, int n)
{
    // Truncating only the step would round a falling channel up, one step too bright.
    float span = (float)(to - from);
    return (int)((float)from + span * (float)k / (float)(n - 1));
}

int NextGlowWeight(int weight, bool pointed, int restWeight)
{
    if (pointed) return weight - 6 > 0 ? weight - 6 : 0;
    return weight + 6 < restWeight ? weight + 6 : restWeight;
}

bool PointerCatches(MPoint pointer, const MRect *candy, int floor)
{
    return pointer.v >= floor - CatchBand && pointer.h >= candy->left - 30 &&
           pointer.h <= candy->right + 10;
}

// ---------------------------------------------------------------- drawing helpers

static void ClearArea(MRect *r) { *r = {9999, 9999, -9999, -9999}; }
static bool AreaEmpty(const MRect *r) { return r->top >= r->bottom || r->left >= r->right; }

static void AddChanged(int area, const MRect *r)
{
    MRect &a = changedArea[area];
    if (AreaEmpty(&a)) {
        a = *r;
        return;
    }
    UnionMRect(&a, r, &a);
}

static void RequestMenuRepaint(void) { repaintWhole = true; }

static void ShowCursorKind(int kind)
{
    if (kind == shownCursor) return;
    SetMouseCursor(kind);
    shownCursor = kind;
}

// ---------------------------------------------------------------- opening

// Widescreen: the texts in font 250, each character coloured along its entry's
// gradient; the rects become where the texts were drawn.
static void DrawWideEntries(void)
{
    const FontRecord *font = GetFont(MenuFont);
    SDLU_AcquireSurface(menuPicture);
    for (int i = 0; i < MenuItemCount; i++) {
        MenuItem &item = menuItems[i];
        MPoint pen = {(int16_t)(215 + 24 * i), 225};
        int n = (int)strlen(item.text);
        for (int k = 0; k < n; k++) {
            int c[3];
            for (int ch = 0; ch < 3; ch++)
                c[ch] = GradedChannel(item.colourFrom[ch], item.colourTo[ch], k, n);
            DrawChar(font, (uint8_t)item.text[k], &pen, c[0], c[1], c[2], 0);
        }
        item.rect = {(int16_t)(215 + 24 * i - 6), 225, (int16_t)(215 + 24 * i + 22), pen.h};
    }
    SDLU_ReleaseSurface(menuPicture);
}

// Candies and their fragments stay in the margins beside the entries.
static void PlaceMargins(void)
{
    int left = 640, right = 0;
    for (const MenuItem &item : menuItems) {
        if (item.rect.left < left) left = item.rect.left;
        if (item.rect.right > right) right = item.rect.right;
    }
    marginClip[0] = {0, 0, left, 480};
    marginClip[1] = {right, 0, 640 - right, 480};
}

static void ComposeMenu(void)
{
    // Without the picture the entries are still there to point at, on black.
    menuPicture = LoadScreenPicture("ShowMainMenu", MenuPicture);
    SDL_Rect whole = {0, 0, 640, 480};
    menuSurface = SDLU_InitSurface(&whole, 32);
    if (widescreen) {
        SDLU_FillBlack(menuSurface, nullptr);
        SDL_Rect band = {0, 0, 640, 150}, to = {0, 70, 640, 150};
        BlitSurface(menuPicture, &band, menuSurface, &to);
        SDLU_FillBlack(menuPicture, nullptr);
        DrawWideEntries();
    } else {
        BlitSurface(menuPicture, nullptr, menuSurface, nullptr);
    }
    for (int i = 0; i < MenuItemCount; i++)
        TintRect(menuPicture, menuSurface, &menuItems[i].rect, &menuItems[i].rect, 0, 0, 0,
                 entryWeight[i]);
    PlaceMargins();
}

static void OpenMenu(void)
{
    if (Music_Current() != MenuMusic) Music_Start(MenuMusic);
    ResetMenuItems();
    for (int i = 0; i < MenuItemCount; i++) entryWeight[i] = EntryRestWeight(i);
    for (MenuZorad &z : zorads) z.state = FreeSlot;
    for (int side = 0; side < 2; side++)
        catchCount[side] = comboBrightness[side] = missBrightness[side] = 0;
    ComposeMenu();
    BlitToFrame(menuSurface, nullptr, nullptr);
    PresentFrame();
    FadeIn();
    // A key held from the screen before (a drop key as the game ended) is waited out with
    // the menu in view: everything before the menu fades out, so the wait would be black.
    WaitForInputRelease();
    focusRegainedHook = RequestMenuRepaint;
    repaintWhole = false;
    nextFrameTick = RawTicks();
    frameStep = 1;
    spawnCountdown = SpawnFrames;
    pointedEntry = -1;
    shownCursor = -1;
    pressesSeen = mousePressCount;
    ResetKeyGlow(&keyGlow);
    BeginMenuSteps();
}

// ---------------------------------------------------------------- the margins

static void SpawnZorad(void)
{
    if (--spawnCountdown > 0) return;
    spawnCountdown = SpawnFrames;
    for (MenuZorad &z : zorads) {
        if (z.state != FreeSlot) continue;
        z.side = Random(2);
        int16_t top = (int16_t)(-CandySize - Random(15));
        int16_t left = (int16_t)(z.side == 0 ? Random(110) : 616 - Random(110));
        z.rect = {top, left, (int16_t)(top + CandySize), (int16_t)(left + CandySize)};
        z.state = Falling;
        z.colour = (nextFrameTick / 4) % 7 + 1;
        return;
    }
}

static MRect FragmentRect(const MenuZorad &z, int fragment, int frame)
{
    FragmentOffset o = FragmentPath(BurstStyle, 0, fragment, frame);
    MRect r = z.rect;
    OffsetMRect(&r, o.h, o.v);
    return r;
}

static const int burstFragments[6] = {-3, -2, -1, 1, 2, 3};

static void EraseZorad(MenuZorad &z)
{
    if (z.state == Falling) {
        SDLU_FillBlack(menuSurface, &z.rect);
        AddChanged(z.side, &z.rect);
        int16_t drop = (int16_t)(6 + z.rect.bottom / 20);
        OffsetMRect(&z.rect, 0, drop);
        return;
    }
    if (z.state < 2) return;
    for (int fragment : burstFragments) {
        MRect r = FragmentRect(z, fragment, z.state - 2);
        SDLU_FillBlack(menuSurface, &r);
        AddChanged(z.side, &r);
    }
    SDLU_FillBlack(menuSurface, &z.rect);
    AddChanged(z.side, &z.rect);
}

static void LandZorad(MenuZorad &z, MPoint pointer, int floor)
{
    z.rect.bottom = (int16_t)floor;
    z.rect.top = (int16_t)(floor - CandySize);
    z.state = 1;
    int side = z.side;
    if (PointerCatches(pointer, &z.rect, floor)) {
        catchCount[side]++;
        comboBrightness[side] = 255;
        return;
    }
    if (catchCount[side] >= ComboShown) missBrightness[side] = 255;
    catchCount[side] = comboBrightness[side] = 0;
}

static void DrawZoradNow(MenuZorad &z, MPoint pointer, int floor)
{
    if (z.state == Falling) {
        if (z.rect.bottom < floor) {
            DrawZorad(z.colour, 0, &z.rect);
            AddChanged(z.side, &z.rect);
            return;
        }
        LandZorad(z, pointer, floor);
    }
    if (z.state >= 0 && z.state <= 18) {
        int picture = FragmentPicture(z.state);
        for (int fragment : burstFragments) {
            MRect r = FragmentRect(z, fragment, z.state);
            DrawZorad(z.colour, picture, &r);
            AddChanged(z.side, &r);
        }
        DrawZorad(z.colour, picture, &z.rect);
        AddChanged(z.side, &z.rect);
    }
    if (z.state >= 0 && z.state <= 20) {
        z.state += 2;
        if (z.state > 20) z.state = FreeSlot;
    }
}

// The box below a margin: "COMBO" and the count while catches go on, "MISS" when a
// run of ten or more ends. Text is clipped to the box, so the fill clears it all.
static void DrawCatchBox(int side)
{
    if (comboBrightness[side] == 0 && missBrightness[side] == 0) return;
    const SDL_Rect &box = catchBox[side];
    MRect boxRect;
    MRectFromSDLRect(&box, &boxRect);
    SDLU_FillBlack(menuSurface, &boxRect);
    AddChanged(side, &boxRect);
    SDLU_SetClip(menuSurface, &box);
    SDLU_AcquireSurface(menuSurface);
    if (missBrightness[side] > 1) {
        int v = missBrightness[side];
        MPoint pen = {(int16_t)(box.y + 10), (int16_t)box.x};
        DrawText(GetFont(MenuFont), "MISS", &pen, v, v / 4, v / 4, 0);
        missBrightness[side] = v - 8;
    } else {
        missBrightness[side] = 0; // spent: this frame's fill has cleared it
        int w = comboBrightness[side];
        if (catchCount[side] >= ComboShown && w > 1) {
            MPoint pen = {(int16_t)(box.y + 3), (int16_t)box.x};
            DrawText(GetFont(ComboFont), "COMBO ", &pen, w, w, w, 0);
            pen.h = (int16_t)(pen.h - 3);
            char count[16];
            snprintf(count, sizeof count, "%d", catchCount[side]);
            DrawText(GetFont(MenuFont), count, &pen, w / 4, w / 4, w, 0);
            comboBrightness[side] = w - 16;
        } else {
            comboBrightness[side] = 0;
        }
    }
    SDLU_ReleaseSurface(menuSurface);
    SDLU_SetClip(menuSurface, nullptr);
}

// ================================================================ one menu frame
// Spawn, erase, boxes, draw, hit test, glow, cursor, copy, present, pace. The order
// matters: the erase of a frame must precede every draw of that frame.
static void AnimateMargins(MPoint pointer)
{
    SpawnZorad();
    for (int side = 0; side < 2; side++) {
        SDLU_SetClip(menuSurface, &marginClip[side]);
        for (MenuZorad &z : zorads)
            if (z.side == side && z.state != FreeSlot) EraseZorad(z);
    }
    SDLU_SetClip(menuSurface, nullptr);
    DrawCatchBox(0);
    DrawCatchBox(1);
    int floor = MenuFloor();
    SDLU_AcquireSurface(menuSurface);
    for (int side = 0; side < 2; side++) {
        SDLU_SetClip(menuSurface, &marginClip[side]);
        for (MenuZorad &z : zorads)
            if (z.side == side && z.state != FreeSlot) DrawZoradNow(z, pointer, floor);
    }
    SDLU_ReleaseSurface(menuSurface);
    SDLU_SetClip(menuSurface, nullptr);
}

static void GlowEntries(int glowing)
{
    for (int i = 0; i < MenuItemCount; i++) {
        int weight = NextGlowWeight(entryWeight[i], i == glowing, EntryRestWeight(i));
        if (weight == entryWeight[i]) continue;
        entryWeight[i] = weight;
        const MRect *r = &menuItems[i].rect;
        TintRect(menuPicture, menuSurface, r, r, 0, 0, 0, weight);
        AddChanged(EntryArea, r);
    }
}

// Only the changed areas reach the frame, so only they need comparing before the
// present: the whole frame's comparison was an eighth of the menu's processor time.
static void CopyChangesToFrame(void)
{
    if (repaintWhole) {
        BlitToFrame(menuSurface, nullptr, nullptr);
        repaintWhole = false;
        return;
    }
    SDL_Rect copied[sizeof changedArea / sizeof changedArea[0]];
    int count = 0;
    for (const MRect &area : changedArea) {
        if (AreaEmpty(&area)) continue;
        SDL_Rect &r = copied[count++];
        SDLRectFromMRect(&area, &r);
        BlitToFrame(menuSurface, &r, &r);
    }
    LimitNextFrameChanges(copied, count);
}

// The steps of the arrow keys and the pads since the last frame move the glow; Return or
// a pad's A answers the entry they lit, else -1. An entry that glows under the pointer is
// chosen by a click only, so a key pressed while the pointer rests there chooses nothing.
static int TakeMenuSteps(void)
{
    MRect rects[MenuItemCount];
    for (int i = 0; i < MenuItemCount; i++) rects[i] = menuItems[i].rect;
    bool fromPad;
    for (int step; (step = NextMenuStep(&fromPad)) != StepNone;) {
        if (step == StepChoose && keyGlow.item >= 0) return keyGlow.item;
        StepKeyGlow(&keyGlow, rects, MenuItemCount, pointedEntry, step);
    }
    return -1;
}

// Returns the chosen entry, or -1 once quitRequested is set.
static int RunMenuFrames(void)
{
    for (;;) {
        if (MouseClicked(&pressesSeen) && pointedEntry >= 0) return pointedEntry;
        if (quitRequested) return -1;
        // A pointer moved before this frame's keys takes the glow from them first.
        MPoint pointer = GetMousePosition();
        pointer.v = ClampPointerRow(pointer.v);
        FollowPointer(&keyGlow, pointer);
        int stepped = TakeMenuSteps();
        if (stepped >= 0) return stepped;
        nextFrameTick += frameStep;
        for (MRect &area : changedArea) ClearArea(&area);
        AnimateMargins(pointer);
        pointedEntry = MenuHitTest(pointer);
        GlowEntries(GlowingItem(&keyGlow, pointedEntry));
        ShowCursorKind(pointedEntry >= 0 ? CursorHand : CursorArrow);
        CopyChangesToFrame();
        PresentFrame();
        frameStep = PaceFrame(&nextFrameTick);
    }
}

static void CloseMenu(void)
{
    focusRegainedHook = DoNothingHook;
    SDL_FreeSurface(menuPicture);
    SDL_FreeSurface(menuSurface);
    menuPicture = menuSurface = nullptr;
}

// A random level's play screen faded in behind a dialog; its board picture also gives
// the dialog its colours.
static void ShowDialogBackdrop(void)
{
    int set = Random(12);
    DrawPicture(boardBackground[0], set * 100 + 1000);
    DrawPicture(FrameSurface, set * 100 + 1001);
    PresentFrame();
    FadeIn();
}

static void RunControlsDialog(void)
{
    ShowDialogBackdrop();
    RunDialog(ControlsDialog);
    FadeOut();
}

// "High Scores": the table, then the best combo's replay. Answers whether the menu is
// to open again, as it does when the replay does not start.
static bool ShowRecords(void)
{
    ShowHighScores();
    if (quitRequested) return false;
    return !ReplayBestCombo();
}

// Runs the menu once; true when the chosen entry comes back to the menu.
static bool RunMenuOnce(void)
{
    OpenMenu();
    int choice = RunMenuFrames();
    if (choice < 0) {
        CloseMenu();
        FadeOut();
        return false;
    }
    SetMouseCursor(CursorHidden);
    // The two-player game's sound comes with its start, once the way to play is chosen.
    if (choice <= 3 && choice != TwoPlayerEntry) SoundEffects_PlayCentred(SndGameStart);
    CloseMenu();
    FadeOut();
    if (choice == ControlsEntry) {
        RunControlsDialog();
        return true;
    }
    if (choice == CreditsEntry) {
        RunCredits();
        return true;
    }
    if (choice == MenuHighScores) return ShowRecords();
    if (choice == MenuQuit) {
        quitRequested = true;
        return false;
    }
    if (choice == TwoPlayerEntry) {
        ShowDialogBackdrop();
        if (!ChooseTwoPlayerGame()) return !quitRequested;
    } else if (choice == TutorialEntry) {
        SetUpGame(Autopilot, Absent);
        level = TutorialLevel;
        StartRound(true);
        StartTutorial();
    } else {
        SetUpGame(gameControls[choice - 1][0], gameControls[choice - 1][1]);
        StartRound(true);
    }
    FadeIn();
    return false;
}

void ShowMainMenu(void)
{
    while (!quitRequested && RunMenuOnce()) {
    }
}
