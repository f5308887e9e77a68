// dialogs.cpp -- the five dialog kinds: pause with its switches, name entry, the continue offer, key bindings, video settings.
#include "screens/dialogs.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "graphics/font.h"
#include "prefs/prefs.h"
#include "screens/dialog.h"
#include "screens/match.h"
#include "screens/navigate.h"
#include "screens/netdialogs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"
#include "video/present.h"

enum {
    TextFont = 250,
    NameFont = 251,
    DigitFont = 252,
    KeyNameFont = 258,
    DotFont = 259,
    MarkOn = 1, // the glyphs of font 250 before a setting or an action
    MarkOff = 2,
    MarkAction = 3,
    BindingResult = 8, // binding i is result 8 + i
    ControlsOK = 16,
    ControlsReset = 17,
    VideoFullscreen = 18,
    VideoWidescreen = 19,
    VideoCrisp = 20,
    VideoOK = 21,
    NameStart = 145, // the name's first column
    NameCut = 474,   // the pen may not pass this column after a character of the name
};

char nameBuffer[256];
const char *dialogTitle, *dialogSubtext;

static bool pauseLatch, videoLatch; // a click was acted upon and the button is still down
static int selectedBinding = -1;    // the binding waiting for a key, or -1
static bool buttonBefore;           // the controls dialog saw the button down last frame
static uint32_t pressesSeen;        // mousePressCount at the last look at the button
static int32_t lastSecondShown;     // the continue countdown
static bool timedOut;
static KeyGlow keyGlow;             // the item the arrow keys or a pad lit


void ResetDialogKinds(void)
{
    selectedBinding = -1;
    // A button still held when the bindings open is not a click on them.
    buttonBefore = true;
    lastSecondShown = 0;
    timedOut = false;
    ResetKeyGlow(&keyGlow);
    ResetNetDialogs();
}

int SelectedBinding(void) { return selectedBinding; }

// ---------------------------------------------------------------- shared parts

int32_t DialogItemUnderPointer(const DialogItem *items, int count)
{
    uint32_t pointer = PackMPoint(GetMousePosition());
    for (int i = 0; i < count; i++)
        if (PointInMRect(pointer, &items[i].rect)) return items[i].id;
    return ResultNone;
}

static int ItemIndex(const DialogItem *items, int count, int32_t id)
{
    for (int i = 0; i < count; i++)
        if (items[i].id == id) return i;
    return -1;
}

static int StepOfKey(int32_t key)
{
    switch (key) {
    case SDLK_UP: return StepUp;
    case SDLK_DOWN: return StepDown;
    case SDLK_LEFT: return StepLeft;
    case SDLK_RIGHT: return StepRight;
    default: return StepNone;
    }
}

static bool IsReturn(int32_t key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

int32_t NavigateDialogItems(const DialogItem *items, int count, int32_t key, int32_t *shown)
{
    MRect rects[16];
    if (count > 16) count = 16;
    for (int i = 0; i < count; i++) rects[i] = items[i].rect;
    int pointed = ItemIndex(items, count, DialogItemUnderPointer(items, count));
    FollowPointer(&keyGlow, GetMousePosition());
    StepKeyGlow(&keyGlow, rects, count, pointed, StepOfKey(key));
    int glowing = GlowingItem(&keyGlow, pointed);
    *shown = glowing >= 0 ? items[glowing].id : ResultNone;
    // Only what a key or a pad lit: the glow of a pointer, resting or moved, is no choice.
    if (!IsReturn(key) || keyGlow.item < 0) return ResultNone;
    return items[keyGlow.item].id;
}

void IgnoreEarlierClicks(void) { pressesSeen = mousePressCount; }

// The button down this frame: held, or clicked and let go since the last frame.
static bool ButtonDown(void) { return MouseClicked(&pressesSeen); }

// True once per press of the button: the latch holds until the button is let go.
bool DialogLatchedClick(bool *latch)
{
    if (!ButtonDown()) {
        *latch = false;
        return false;
    }
    if (*latch) return false;
    *latch = true;
    return true;
}

float DialogTextAngle(int i, int32_t contentTicks)
{
    return (float)i * 0.25f + (float)contentTicks * 0.075f;
}

static MPoint Pen(int v, int h) { return {(int16_t)v, (int16_t)h}; }

// A switch or an action: its mark glyph, a space, then its name.
void DrawDialogItem(int mark, const char *name, MPoint pen, float angle, bool pointed)
{
    char text[64];
    snprintf(text, sizeof text, "%c %s", mark, name);
    DrawDialogText(TextFont, text, pen, angle, pointed ? TextBrightRainbow : TextRainbow);
}

static int Mark(bool on) { return on ? MarkOn : MarkOff; }

static void Click(void) { SoundEffects_PlayCentred(SndClick); }

// ================================================================ PauseDialog (0)

static const DialogItem pauseItems[7] = {
    {0, {240, 180, 260, 320}}, {1, {240, 340, 260, 480}}, {2, {270, 180, 290, 320}},
    {3, {270, 340, 290, 480}}, {4, {300, 180, 320, 320}}, {5, {300, 340, 320, 480}},
    {6, {330, 180, 350, 320}}, // the hidden level skip
};

// Returns whether the click closes the dialog.
static bool PauseClick(int32_t item)
{
    switch (item) {
    case 0:
        Click();
        musicOn = !musicOn;
        Music_SetAudible(musicOn);
        return false;
    case 2:
        Click();
        soundOn = !soundOn;
        Click(); // heard only when the sound is now on
        return false;
    case 6:
        if (!ControlKeyHeld()) return false;
        SoundEffects_PlayCentred(SndAdvance);
        level++;
        return true;
    default: // Resume or Skip Tutorial, End Game, Video, Controls
        Click();
        return true;
    }
}

// The pause and video dialogs: Escape closes; otherwise the result is the glowing item,
// Return acts on it when the keys lit it, and a click acts once on the item under the
// pointer (act returns whether the dialog closes). The first `lit` items are the ones
// keys and pads can light.
static bool ItemsInput(const DialogItem *items, int count, int lit, bool *latch,
                       bool (*act)(int32_t), int32_t *result, int32_t key)
{
    if (key == SDLK_ESCAPE) {
        *result = ResultEscape;
        Click();
        return true;
    }
    int32_t chosen = NavigateDialogItems(items, lit, key, result);
    if (chosen != ResultNone) return act(chosen);
    int32_t pointed = DialogItemUnderPointer(items, count);
    if (keyGlow.item < 0) *result = pointed; // the hidden item too
    if (!DialogLatchedClick(latch) || pointed == ResultNone) return false;
    *result = pointed;
    return act(pointed);
}

static bool PauseInput(int32_t *result, char, int32_t key)
{
    // The hidden level skip is for the pointer only.
    bool closes = ItemsInput(pauseItems, 7, 6, &pauseLatch, PauseClick, result, key);
    // In the tutorial the second item reads "Skip Tutorial", and does so.
    if (closes && *result == 1 && level == TutorialLevel) *result = ResultSkipTutorial;
    return closes;
}

static void PauseDraw(int32_t result, int32_t contentTicks)
{
    const int marks[6] = {Mark(musicOn), MarkAction, Mark(soundOn),
                          MarkAction,    MarkAction, MarkAction};
    const char *names[6] = {"Music", level == TutorialLevel ? "Skip Tutorial" : "Resume", "Sound",
                            "End Game", "Video", "Controls"};
    for (int i = 0; i < 6; i++)
        DrawDialogItem(marks[i], names[i], Pen(240 + 30 * (i / 2), i % 2 ? 340 : 180),
                 DialogTextAngle(i, contentTicks), i == result);
}

// ================================================================ VideoDialog (4)

static const DialogItem videoItems[4] = {
    {VideoFullscreen, {240, 180, 260, 320}},
    {VideoWidescreen, {270, 180, 290, 320}},
    {VideoCrisp, {300, 180, 320, 320}},
    {VideoOK, {330, 180, 350, 320}},
};

// Each switch applies at once; widescreen also moves the boxes above and below the
// boards and repaints the play screen once the dialogs are gone.
static bool VideoClick(int32_t item)
{
    switch (item) {
    case VideoFullscreen:
        fullscreen = !fullscreen;
        SetFullscreen(fullscreen);
        break;
    case VideoWidescreen:
        widescreen = !widescreen;
        PlaceIndicatorBoxes();
        ApplyScalingSettings();
        SetFullscreen(fullscreen);
        needsFullRedraw = true;
        break;
    case VideoCrisp:
        crispUpscaling = !crispUpscaling;
        ApplyScalingSettings();
        break;
    default: break;
    }
    Click();
    return item == VideoOK;
}

static bool VideoInput(int32_t *result, char, int32_t key)
{
    return ItemsInput(videoItems, 4, 4, &videoLatch, VideoClick, result, key);
}

static void VideoDraw(int32_t result, int32_t contentTicks)
{
    const int marks[4] = {Mark(fullscreen), Mark(widescreen), Mark(crispUpscaling), MarkAction};
    const char *names[4] = {"Fullscreen", "Widescreen", "Crisp upscaling", "OK"};
    for (int i = 0; i < 4; i++)
        DrawDialogItem(marks[i], names[i], Pen(240 + 30 * i, 180), DialogTextAngle(i, contentTicks),
                 videoItems[i].id == result);
}

// ================================================================ ContinueDialog (2)

static const DialogItem continueItems[2] = {
    {ResultContinue, {280, 220, 300, 260}}, // Yes
    {ResultEndGame, {280, 400, 300, 440}},  // No
};

static uint32_t FiveToEight(int c) { return (uint32_t)((c * 8) | (c >> 2)); }

uint32_t CountdownColour(int32_t contentTicks)
{
    int s = contentTicks / 100;
    int u = contentTicks - 100 * s;
    if (u > 50) u = 50;
    int r = s < 5 ? 31 * s / 5 : 31, g = s < 5 ? 31 : 31 * (10 - s) / 5;
    // Integer division toward zero: past the 49th tick the terms go slightly negative,
    // and they must give 0 there, not -1.
    int red = ((r - 31) * u + 1519) / 49;
    int green = ((g - 31) * u + 1519) / 49;
    int blue = (49 - u) * 31 / 49;
    return FiveToEight(red) << 16 | FiveToEight(green) << 8 | FiveToEight(blue);
}

// The digit 9 - s in the middle of the box over a soft shadow, ticking each second.
static void DrawCountdown(int32_t contentTicks)
{
    int s = contentTicks / 100;
    if (s >= 10) {
        timedOut = true;
        return;
    }
    if (s != 0 && s != lastSecondShown) SoundEffects_PlayCentred(SndNotice);
    lastSecondShown = s;
    const FontRecord *font = GetFont(DigitFont);
    uint8_t digit = (uint8_t)('9' - s);
    MPoint pen = Pen(255, 320 - (int)font->width[digit] / 2);
    static const int shadowOffset[4] = {8, 6, 4, 2}, shadowOpacity[4] = {33, 66, 99, 132};
    for (int k = 0; k < 4; k++) {
        MPoint shadow = Pen(pen.v + shadowOffset[k], pen.h + shadowOffset[k]);
        DrawCharFaded(font, digit, &shadow, 0, 0, 0, shadowOpacity[k]);
    }
    uint32_t c = CountdownColour(contentTicks);
    DrawChar(font, digit, &pen, c >> 16, (c >> 8) & 0xFF, c & 0xFF, 0);
}

static bool ContinueInput(int32_t *result, char, int32_t key)
{
    if (timedOut) {
        *result = ResultEndGame;
        return true;
    }
    if (key == SDLK_ESCAPE) {
        *result = ResultContinue;
        return true;
    }
    bool down = ButtonDown();
    int32_t chosen = NavigateDialogItems(continueItems, 2, key, result);
    if (chosen != ResultNone) return true;
    int32_t pointed = DialogItemUnderPointer(continueItems, 2);
    if (pointed == ResultNone || !down) return false;
    *result = pointed;
    return true;
}

static void ContinueDraw(int32_t result, int32_t contentTicks)
{
    char creditLine[32];
    snprintf(creditLine, sizeof creditLine, "%d credit%c", credits, credits == 1 ? ' ' : 's');
    DrawDialogText(TextFont, "Do you want to continue?", Pen(233, 210), DialogTextAngle(0, contentTicks),
                   TextBrightRainbow);
    DrawDialogText(TextFont, "Yes", Pen(280, 220), DialogTextAngle(1, contentTicks),
                   result == ResultContinue ? TextBrightRainbow : TextRainbow);
    DrawDialogText(TextFont, "No", Pen(280, 400), DialogTextAngle(2, contentTicks),
                   result == ResultEndGame ? TextBrightRainbow : TextRainbow);
    DrawDialogText(TextFont, creditLine, Pen(335, 400), DialogTextAngle(3, contentTicks), TextRainbow);
    DrawCountdown(contentTicks);
}

// ================================================================ ControlsDialog (3)

static const char *const bindingLabels[8] = {"1P Left",  "2P Left", "1P Right",  "2P Right",
                                             "1P Drop",  "2P Drop", "1P Rotate", "2P Rotate"};

// Binding i: row k = i / 2 of the two columns, player p = i % 2, action k.
static int32_t &BindingOf(int i) { return keyBindings[i % 2][i / 2]; }

// The eight bindings, OK and Reset.
static void ControlsItems(DialogItem items[10])
{
    for (int i = 0; i < 8; i++) {
        int16_t top = (int16_t)(229 + 26 * (i / 2)), left = (int16_t)(i % 2 ? 325 : 130);
        items[i] = {BindingResult + i, {top, left, (int16_t)(top + 24), (int16_t)(left + 175)}};
    }
    items[8] = {ControlsOK, {340, 200, 360, 255}};
    items[9] = {ControlsReset, {340, 365, 360, 450}};
}

// Returns whether the click (or Return, or a pad's A: byPointer false) closes the dialog.
static bool ControlsClick(int32_t item, bool byPointer)
{
    if (item >= BindingResult && item < BindingResult + 8) {
        // A key held while clicking would be taken for the new binding at once; the
        // Return or the pad button that chose is no such key.
        if (byPointer && AnyKeyHeld()) return false;
        int i = item - BindingResult;
        selectedBinding = selectedBinding == i ? -1 : i;
        return false;
    }
    if (item == ControlsOK) {
        Click();
        selectedBinding = -1;
        return true;
    }
    if (item == ControlsReset) {
        Click();
        RestoreDefaultKeyBindings();
    }
    return false;
}

static bool ControlsInput(int32_t *result, char, int32_t key)
{
    // A press is the button going down since the last frame, even when it came and
    // went between the two looks.
    bool held = MouseButtonHeld();
    bool pressed = mousePressCount != pressesSeen || (held && !buttonBefore);
    pressesSeen = mousePressCount;
    buttonBefore = held;
    if (key == SDLK_ESCAPE) {
        // Escape closes before a selected binding could take it.
        *result = ResultEscape;
        Click();
        selectedBinding = -1;
        return true;
    }
    DialogItem items[10];
    ControlsItems(items);
    // While a binding waits, the keyboard's keys are its new key, not steps; a pad can
    // still move and choose.
    bool fromPad = DialogKeyFromPad();
    bool keyIsStep = selectedBinding < 0 || fromPad;
    int32_t chosen = NavigateDialogItems(items, 10, keyIsStep ? key : 0, result);
    if (chosen != ResultNone) return ControlsClick(chosen, false);
    int32_t pointed = DialogItemUnderPointer(items, 10);
    if (keyGlow.item < 0) *result = pointed;
    if (pressed && ControlsClick(pointed, true)) return true;
    bool stepTaken = keyIsStep && StepOfKey(key) != StepNone;
    if (key != 0 && !fromPad && !stepTaken && selectedBinding >= 0) {
        BindingOf(selectedBinding) = key;
        selectedBinding = -1;
    }
    return false;
}

static void DrawBinding(int i, int32_t result, int32_t contentTicks)
{
    int k = i / 2, p = i % 2;
    bool pointed = result == BindingResult + i;
    DrawDialogText(TextFont, bindingLabels[i], Pen(229 + 26 * k, p ? 325 : 130),
                   DialogTextAngle(i, contentTicks), pointed ? TextBrightRainbow : TextRainbow);
    const FontRecord *dots = GetFont(DotFont);
    int v = (int)(255.0f - (sinf((float)contentTicks * 0.2f) + 1.0f) * 88.0f);
    MPoint pen = Pen(245 + 26 * k, p ? 420 : 225);
    for (int d = 0; d < 5; d++) {
        if (pointed)
            DrawChar(dots, '.', &pen, 255, v, v, 0);
        else
            DrawChar(dots, '.', &pen, 0, 0, 0, 0);
    }
    const char *name = KeyName(BindingOf(i));
    int width = TextWidth(GetFont(KeyNameFont), name);
    bool selected = selectedBinding == i;
    DrawDialogText(KeyNameFont, name, Pen(231 + 26 * k, (p ? 460 : 265) - width / 2),
                   (float)contentTicks * 0.1f, selected ? TextPulse : TextWhite);
}

static void ControlsDraw(int32_t result, int32_t contentTicks)
{
    for (int i = 0; i < 8; i++) DrawBinding(i, result, contentTicks);
    float angle = (float)contentTicks * 0.075f;
    DrawDialogItem(MarkAction, "OK", Pen(340, 200), angle + 8.0f, result == ControlsOK);
    DrawDialogItem(MarkAction, "Reset", Pen(340, 365), angle + 8.25f, result == ControlsReset);
}

// ================================================================ NameDialog (1)

bool EditTypedText(char *buffer, size_t size, char typed, int32_t key, bool (*allowed)(char))
{
    bool changed = false;
    size_t length = strlen(buffer);
    // The character typed came before the key pressed in the same frame: a character
    // and the Backspace right after it cancel out.
    // Only the screen's width keeps a name short: the buffer's end must hold whatever
    // the glyph widths, so a text stops growing one byte before it.
    if (typed && GetFont(NameFont)->width[(uint8_t)typed] != 0 && length + 1 < size &&
        (!allowed || allowed(typed))) {
        buffer[length++] = typed;
        buffer[length] = 0;
        SoundEffects_PlayCentred(SndPairLand);
        changed = true;
    }
    if (key == SDLK_BACKSPACE && length > 0) {
        buffer[length - 1] = 0;
        Click();
        changed = true;
    }
    return changed;
}

// The name ends with its line: a character after which the pen would pass x 474 is cut with
// everything after it. Cut as the name changes, not as it is drawn: the open box is drawn
// every other tick, and a character typed in an undrawn tick with Return just after it
// would otherwise be kept past the line.
static void CutNameToLine(void)
{
    const FontRecord *font = GetFont(NameFont);
    int h = NameStart;
    for (int k = 0; nameBuffer[k]; k++) {
        h += (int)font->width[(uint8_t)nameBuffer[k]];
        if (h > NameCut) {
            nameBuffer[k] = 0;
            return;
        }
    }
}

// A pad has no letters: its d-pad spells arcade-style. Right adds an "A", up and down
// turn the last character through the letters and digits, left takes it away.
static void SpellWithPad(int32_t key)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int count = (int)sizeof letters - 1;
    size_t length = strlen(nameBuffer);
    if (key == SDLK_RIGHT || (length == 0 && (key == SDLK_UP || key == SDLK_DOWN))) {
        EditTypedText(nameBuffer, sizeof nameBuffer, 'A', 0, nullptr);
    } else if (key == SDLK_LEFT) {
        EditTypedText(nameBuffer, sizeof nameBuffer, 0, SDLK_BACKSPACE, nullptr);
    } else if (key == SDLK_UP || key == SDLK_DOWN) {
        const char *at = strchr(letters, nameBuffer[length - 1]);
        int i = at && *at ? (int)(at - letters) : 0;
        i = (i + (key == SDLK_UP ? 1 : count - 1)) % count;
        if (GetFont(NameFont)->width[(uint8_t)letters[i]] == 0) return;
        nameBuffer[length - 1] = letters[i];
        Click();
    }
}

static bool NameInput(int32_t *result, char typed, int32_t key)
{
    if (DialogKeyFromPad() && key != SDLK_RETURN) {
        // A character typed on the keyboard in the same frame comes first.
        EditTypedText(nameBuffer, sizeof nameBuffer, typed, 0, nullptr);
        SpellWithPad(key);
        CutNameToLine();
        return false;
    }
    // A character typed just before Return arrives in the same frame, and belongs to the name.
    EditTypedText(nameBuffer, sizeof nameBuffer, typed, key, nullptr);
    CutNameToLine();
    if (key == SDLK_RETURN) {
        if (nameBuffer[0] == 0) {
            Click();
            return false;
        }
        SoundEffects_PlayCentred(SndGroupPop);
        *result = 1;
        return true;
    }
    return false;
}

void DrawDialogCentred(const char *text, int v, float angle, int style)
{
    int width = TextWidth(GetFont(TextFont), text);
    DrawDialogText(TextFont, text, Pen(v, (640 - width) / 2), angle, style);
}

// The name in white from x 145. Returns the pen after the name.
static MPoint DrawName(void)
{
    CutNameToLine(); // the last name, kept from an entry with another font
    const FontRecord *font = GetFont(NameFont);
    MPoint pen = Pen(294, NameStart);
    for (int k = 0; nameBuffer[k]; k++) DrawChar(font, (uint8_t)nameBuffer[k], &pen, 255, 255, 255, 1);
    return pen;
}

void DrawEntryLine(void)
{
    const FontRecord *dots = GetFont(DotFont);
    MPoint pen = Pen(320, 140);
    // A dot without width would never reach the end of the line.
    while (pen.h <= 490 && dots->width['.'] != 0) DrawChar(dots, '.', &pen, 0, 0, 0, 0);
}

void DrawEntryCaret(MPoint pen)
{
    int e = (int)((sinf((float)RawTicks() / 7.5f) + 1.0f) * 120.0f);
    DrawChar(GetFont(NameFont), '|', &pen, e, e, 255, 1);
}

static void NameDraw(int32_t, int32_t contentTicks)
{
    if (dialogTitle)
        DrawDialogCentred(dialogTitle, 240, DialogTextAngle(0, contentTicks), TextBrightRainbow);
    DrawDialogCentred("Please enter your name and press return:", 260,
                      DialogTextAngle(1, contentTicks), TextBrightRainbow);
    if (dialogSubtext)
        DrawDialogText(TextFont, dialogSubtext, Pen(335, 400), DialogTextAngle(2, contentTicks),
                       TextRainbow);
    DrawEntryLine();
    DrawEntryCaret(DrawName());
}

// ---------------------------------------------------------------- the table

const DialogSteps &DialogStepsOf(int kind)
{
    static const DialogSteps steps[DialogKindCount] = {
        {PauseInput, PauseDraw},       {NameInput, NameDraw},   {ContinueInput, ContinueDraw},
        {ControlsInput, ControlsDraw}, {VideoInput, VideoDraw}, twoPlayerDialogSteps,
        hostDialogSteps,               joinDialogSteps,
    };
    return steps[kind >= 0 && kind < DialogKindCount ? kind : 0];
}
