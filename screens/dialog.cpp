// dialog.cpp -- the modal dialog host: the frozen screen, the animated box, the frame loop and the follow-ups of a result.
#include "screens/dialog.h"

#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "game/board.h"
#include "game/draw.h"
#include "game/random.h"
#include "game/score.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "screens/dialogs.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/changes.h"
#include "video/keyboard.h"
#include "video/present.h"

enum {
    LastBoxFrame = 18,
    CornerSize = 8,
    HeaderWidth = 246,
    HeaderHeight = 111,
    HeaderPicture = 500, // the header, 32-bit
    HeaderWeights = 501, // the order in which it dissolves in, 32-bit
    HeaderMask = 502,    // where it is drawn, 8-bit
};

int32_t dialogResult;

// The running dialog. Only one runs at a time: a sub-dialog opens after its parent
// has closed and restored the screen.
static int32_t dialogKind;
static bool closing;          // the box is shrinking
static bool boxDone;          // the opening or closing animation reached its last frame
static bool standsWhole;      // the whole box has been shown: input counts from then on
static int32_t boxFrame;      // 0..18
static int32_t contentTicks;  // ticks since the box finished opening
static float colourPhase;     // 0 <= phase < 4: where the corner colours stand
static float phaseSpeed;      // per tick, drawn once per dialog
static float cornerColour[4][3];
static MRect previousBox;     // the box as presented in the previous frame
static bool repaintWhole;     // set by the focus hook while a dialog runs
static bool compareWhole;     // the next present looks at the whole frame, not the box only
static int32_t nextFrameTick;
static int32_t frameStep;     // ticks from this frame to the next, as the pace gives them
static int32_t animationStep; // ticks this frame's animation moves on: a skipped tick too
static int shownCursor;
static bool keyFromPad;       // this frame's key press is a pad's step
static uint32_t pressesAtInput; // mousePressCount when this frame read its input
static uint32_t cornerSave[4][CornerSize][CornerSize]; // clean screen under the corners

// Each frame is composed on the frame itself: only the box and the strips it uncovers
// change, and every pixel of them is drawn again.
static SDL_Surface *cleanCopy;     // the screen as it was when the dialog opened
static SDL_Surface *header, *headerWeights, *headerMask;

// ---------------------------------------------------------------- the box tables

// [controls or other][opening or closing][frame]: top, left, bottom, right. The opening
// overshoots and settles; the closing shrinks linearly.
static const MRect boxTable[2][2][LastBoxFrame + 1] = {
    {
        {{229, 290, 251, 350}, {196, 200, 284, 440}, {174, 140, 306, 500}, {163, 110, 317, 530},
         {152, 90, 328, 550},  {143, 75, 337, 565},  {136, 68, 344, 572},  {129, 65, 351, 575},
         {123, 68, 357, 572},  {119, 75, 361, 565},  {116, 82, 364, 558},  {114, 88, 366, 552},
         {112, 92, 368, 548},  {110, 88, 370, 550},  {110, 82, 370, 552},  {109, 78, 371, 562},
         {109, 76, 371, 564},  {109, 78, 371, 562},  {108, 80, 372, 560}},
        {{119, 100, 361, 540}, {125, 110, 355, 530}, {130, 120, 350, 520}, {136, 130, 344, 510},
         {141, 140, 339, 500}, {147, 150, 333, 490}, {152, 160, 328, 480}, {158, 170, 322, 470},
         {163, 180, 317, 460}, {169, 190, 311, 450}, {174, 200, 306, 440}, {180, 210, 300, 430},
         {185, 220, 295, 420}, {191, 230, 289, 410}, {196, 240, 284, 400}, {202, 250, 278, 390},
         {207, 260, 273, 380}, {213, 270, 267, 370}, {218, 280, 262, 360}},
    },
    {
        {{230, 290, 250, 350}, {200, 200, 280, 440}, {180, 140, 300, 500}, {170, 110, 310, 530},
         {160, 90, 320, 550},  {152, 75, 328, 565},  {145, 68, 335, 572},  {139, 65, 341, 575},
         {134, 68, 346, 572},  {130, 75, 350, 565},  {127, 82, 353, 558},  {125, 88, 355, 552},
         {124, 92, 356, 548},  {122, 88, 358, 550},  {122, 82, 358, 552},  {121, 78, 359, 562},
         {121, 76, 359, 564},  {121, 78, 359, 562},  {120, 80, 360, 560}},
        {{130, 100, 350, 540}, {135, 110, 345, 530}, {140, 120, 340, 520}, {145, 130, 335, 510},
         {150, 140, 330, 500}, {155, 150, 325, 490}, {160, 160, 320, 480}, {165, 170, 315, 470},
         {170, 180, 310, 460}, {175, 190, 305, 450}, {180, 200, 300, 440}, {185, 210, 295, 430},
         {190, 220, 290, 420}, {195, 230, 285, 410}, {200, 240, 280, 400}, {205, 250, 275, 390},
         {210, 260, 270, 380}, {215, 270, 265, 370}, {220, 280, 260, 360}},
    },
};

// The corners, one text row per pixel row: ' ' the clean screen, '-' the clean screen
// at half brightness, '.' black, 'x' the box at half brightness, 'X' the box.
static const char *const cornerPattern[4][CornerSize] = {
    {"      --", "    -...", "   -.xxX", "  -.xXXX", //
     " -.xXXXX", " .xXXXXX", "-.xXXXXX", "-.XXXXXX"},
    {"--      ", "...-    ", "Xxx.-   ", "XXXx.-  ", //
     "XXXXx.- ", "XXXXXx. ", "XXXXXx.-", "XXXXXX.-"},
    {"-.XXXXXX", "-.xXXXXX", " .xXXXXX", " -.xXXXX", //
     "  -.xXXX", "   -.xxX", "    -...", "      --"},
    {"XXXXXX.-", "XXXXXx.-", "XXXXXx. ", "XXXXx.- ", //
     "XXXx.-  ", "Xxx.-   ", "...-    ", "--      "},
};
enum { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

MRect DialogBoxRect(int kind, bool closing, int frame)
{
    if (frame < 0) frame = 0;
    if (frame > LastBoxFrame) frame = LastBoxFrame;
    return boxTable[kind == ControlsDialog ? 0 : 1][closing ? 1 : 0][frame];
}

int DialogDarkening(bool closing, int frame)
{
    int h = closing ? 24 - 2 * frame / 3 : frame * 24 / 18;
    return (h * 8) | (h >> 2);
}

// ---------------------------------------------------------------- texts

uint32_t DialogTextColour(int style, float angle, int k)
{
    const float third = 2.0f * 3.14159265f / 3.0f;
    float swing = 96.0f, middle = 128.0f;
    switch (style) {
    case TextWhite: return 0xFFFFFF;
    case TextPulse: {
        float s = sinf(angle);
        uint32_t v = (uint32_t)(int)(s * s * 120.0f + 88.0f);
        return v << 16 | v << 8 | 255;
    }
    case TextBrightRainbow: swing = 40.0f, middle = 208.0f; break;
    default: break;
    }
    float theta = angle + 0.2f * (float)k;
    uint32_t r = (uint32_t)(int)(sinf(theta) * swing + middle);
    uint32_t g = (uint32_t)(int)(sinf(theta + third) * swing + middle);
    uint32_t b = (uint32_t)(int)(sinf(theta + 2.0f * third) * swing + middle);
    return r << 16 | g << 8 | b;
}

MPoint DrawDialogText(int fontID, const char *text, MPoint pen, float angle, int style)
{
    const FontRecord *font = GetFont(fontID);
    for (int k = 0; text[k]; k++) {
        uint32_t c = DialogTextColour(style, angle, k);
        DrawChar(font, (uint8_t)text[k], &pen, c >> 16, (c >> 8) & 0xFF, c & 0xFF, 1);
    }
    return pen;
}

// ---------------------------------------------------------------- the border

static uint32_t *PixelAt(SDL_Surface *s, int x, int y)
{
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return nullptr;
    return (uint32_t *)((uint8_t *)s->pixels + y * s->pitch) + x;
}

// Where each corner block starts: (top, left), (top, right - 8), (bottom - 8, left), (bottom - 8,
// right - 8).
static void CornerOrigin(const MRect *box, int corner, int *x, int *y)
{
    *x = (corner == TopRight || corner == BottomRight) ? box->right - CornerSize : box->left;
    *y = (corner == BottomLeft || corner == BottomRight) ? box->bottom - CornerSize : box->top;
}

void SaveDialogCorners(SDL_Surface *clean, const MRect *box)
{
    for (int corner = 0; corner < 4; corner++) {
        int x0, y0;
        CornerOrigin(box, corner, &x0, &y0);
        for (int y = 0; y < CornerSize; y++)
            for (int x = 0; x < CornerSize; x++) {
                const uint32_t *p = PixelAt(clean, x0 + x, y0 + y);
                cornerSave[corner][y][x] = p ? *p : 0;
            }
    }
}

// Along one edge: the outer line black, the one inside it the box at half brightness.
static void EdgeLines(SDL_Surface *s, int x, int y, int dx, int dy, int inX, int inY, int length)
{
    for (int k = 0; k < length; k++, x += dx, y += dy) {
        uint32_t *outer = PixelAt(s, x, y), *inner = PixelAt(s, x + inX, y + inY);
        if (outer) *outer = 0;
        if (inner) *inner = HalfBright(*inner);
    }
}

static void PaintCorner(SDL_Surface *s, const MRect *box, int corner)
{
    int x0, y0;
    CornerOrigin(box, corner, &x0, &y0);
    for (int y = 0; y < CornerSize; y++)
        for (int x = 0; x < CornerSize; x++) {
            uint32_t *p = PixelAt(s, x0 + x, y0 + y);
            if (!p) continue;
            uint32_t clean = cornerSave[corner][y][x];
            switch (cornerPattern[corner][y][x]) {
            case ' ': *p = clean; break;
            case '-': *p = HalfBright(clean); break;
            case '.': *p = 0; break;
            case 'x': *p = HalfBright(*p); break;
            default: break; // 'X': the box as it is
            }
        }
}

void DrawDialogFrame(SDL_Surface *surface, const MRect *r)
{
    int width = r->right - r->left - 2 * CornerSize, height = r->bottom - r->top - 2 * CornerSize;
    int left = r->left + CornerSize, top = r->top + CornerSize;
    EdgeLines(surface, left, r->top, 1, 0, 0, 1, width);
    EdgeLines(surface, left, r->bottom - 1, 1, 0, 0, -1, width);
    EdgeLines(surface, r->left, top, 0, 1, 1, 0, height);
    EdgeLines(surface, r->right - 1, top, 0, 1, -1, 0, height);
    for (int corner = 0; corner < 4; corner++) PaintCorner(surface, r, corner);
}

// ---------------------------------------------------------------- surfaces

static SDL_Surface *CopyOfFrame(void)
{
    SDL_Rect whole = {0, 0, 640, 480};
    SDL_Surface *s = SDLU_InitSurface(&whole, 32);
    for (int y = 0; y < 480; y++)
        memcpy((uint8_t *)s->pixels + y * s->pitch,
               (uint8_t *)FrameSurface->pixels + y * FrameSurface->pitch, 640 * 4);
    return s;
}

// Byte for byte: the screen after a dialog is the screen before it.
static void RestoreFrame(void)
{
    for (int y = 0; y < 480; y++)
        memcpy((uint8_t *)FrameSurface->pixels + y * FrameSurface->pitch,
               (uint8_t *)cleanCopy->pixels + y * cleanCopy->pitch, 640 * 4);
}

static void CopyArea(SDL_Surface *from, SDL_Surface *to, const MRect *r)
{
    if (r->top >= r->bottom || r->left >= r->right) return;
    SDL_Rect area;
    SDLRectFromMRect(r, &area);
    BlitSurface(from, &area, to, &area);
}

static void FreeSurface(SDL_Surface **s)
{
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
}

static SDL_Surface *LoadHeaderPicture(int number, int depth)
{
    SDL_Surface *p = LoadPicture(number, depth);
    RequirePictureSize("RunDialog", number, p, HeaderWidth, HeaderHeight);
    return p;
}

// ---------------------------------------------------------------- opening

static void RequestDialogRepaint(void) { repaintWhole = true; }

// Four colours picked from the left board's background and lightened, one per corner.
static void PickCornerColours(void)
{
    static const int lighten[4] = {96, 48, 8, 48};
    for (int i = 0; i < 4; i++) {
        int y = Random(288);
        int x = Random(144);
        uint8_t rgb[3] = {0, 0, 0};
        if (boardBackground[0]) SDLU_GetPixel(boardBackground[0], x, y, rgb);
        for (int c = 0; c < 3; c++) {
            int v = rgb[c] + lighten[i];
            cornerColour[i][c] = (float)(v > 255 ? 255 : v);
        }
    }
}

static void OpenDialog(int kind)
{
    dialogKind = kind;
    closing = false;
    dialogResult = ResultNone;
    ResetDialogKinds();
    colourPhase = 0.0f;
    phaseSpeed = (float)(Random(250) + 250) / 10000.0f;
    PickCornerColours();
    header = LoadHeaderPicture(HeaderPicture, 32);
    headerWeights = LoadHeaderPicture(HeaderWeights, 32);
    headerMask = LoadHeaderPicture(HeaderMask, 8);
    cleanCopy = CopyOfFrame();
    SoundEffects_PlayCentred(SndDialogOpen);
    nextFrameTick = RawTicks();
    boxFrame = 0;
    contentTicks = 0;
    boxDone = false;
    standsWhole = false;
    previousBox = {9999, 9999, -9999, -9999};
    repaintWhole = false;
    // What the caller drew and did not present yet (the pause hides the boards) goes out
    // with the first frame.
    compareWhole = true;
    shownCursor = -1;
    BeginKeyCapture();
    BeginMenuSteps();
    focusRegainedHook = RequestDialogRepaint;
    frameStep = animationStep = 1;
}

// ---------------------------------------------------------------- one box step

static bool BoxEmpty(const MRect *r) { return r->top >= r->bottom || r->left >= r->right; }

// The corner colours travel round the box as the phase runs from 0 to 4.
static void CornerColours(WashColours *out)
{
    int f = (int)colourPhase;
    float t = colourPhase - (float)f;
    int *corners[4] = {out->topLeft, out->topRight, out->bottomRight, out->bottomLeft};
    for (int n = 0; n < 4; n++) {
        const float *from = cornerColour[(f + n) % 4], *to = cornerColour[(f + n + 1) % 4];
        for (int c = 0; c < 3; c++) corners[n][c] = (int)(from[c] * (1.0f - t) + to[c] * t);
    }
}

// Strips the box uncovered since the previous frame go back to the clean screen.
static void UncoverStrips(const MRect *r)
{
    const MRect &p = previousBox;
    if (BoxEmpty(&p)) return;
    MRect strips[4] = {
        {p.top, p.left, r->top, p.right},
        {r->bottom, p.left, p.bottom, p.right},
        {p.top, p.left, p.bottom, r->left},
        {p.top, r->right, p.bottom, p.right},
    };
    for (const MRect &s : strips) CopyArea(cleanCopy, FrameSurface, &s);
}

// Returns whether the animation has reached its last frame; the box of this frame in *r.
static bool BoxStep(MRect *r)
{
    bool done = boxFrame > LastBoxFrame;
    if (done) boxFrame = LastBoxFrame;
    *r = DialogBoxRect(dialogKind, closing, boxFrame);
    WashColours colours;
    CornerColours(&colours);
    GradientWash(cleanCopy, FrameSurface, r, r, &colours, DialogDarkening(closing, boxFrame));
    UncoverStrips(r);
    colourPhase += (float)animationStep * phaseSpeed;
    if (colourPhase >= 4.0f) colourPhase -= 4.0f;
    boxFrame += animationStep;
    return done;
}

// ---------------------------------------------------------------- the open box

// The header dissolves in over about a second, along its weight map.
static void DrawHeader(const MRect *box)
{
    if (!header || !headerWeights || !headerMask) return;
    int16_t top = (int16_t)(box->top + 14);
    int16_t left = (int16_t)(box->left + (box->right - box->left) / 2 - HeaderWidth / 2);
    MRect to = {top, left, (int16_t)(top + HeaderHeight), (int16_t)(left + HeaderWidth)};
    MRect picture = {0, 0, HeaderHeight, HeaderWidth};
    int amount = contentTicks <= 63 ? 4 * contentTicks : 255;
    BlendThroughMasks(FrameSurface, header, headerMask, headerWeights, FrameSurface, &to,
                      &picture, &picture, &picture, &to, amount);
}

static void ShowCursorKind(int kind)
{
    if (kind == shownCursor) return;
    SetMouseCursor(kind);
    shownCursor = kind;
}

// Before the box is drawn: a window that had lost the focus may have lost its pixels too.
static void RepaintIfAsked(void)
{
    if (!repaintWhole) return;
    RestoreFrame();
    repaintWhole = false;
    compareWhole = true;
}

static void DrawContent(const MRect *box)
{
    contentTicks += animationStep;
    DrawHeader(box);
    SDLU_AcquireSurface(FrameSurface);
    DialogStepsOf(dialogKind).draw(dialogResult, contentTicks);
    SDLU_ReleaseSurface(FrameSurface);
    ShowCursorKind(dialogResult != ResultNone ? CursorHand : CursorArrow);
}

static void ShowBox(const MRect *box)
{
    MRect shown = *box;
    if (!BoxEmpty(&previousBox)) UnionMRect(&previousBox, box, &shown);
    // Everything outside the box stands still while a dialog runs: comparing the whole
    // frame every frame cost more than the game's own frames. Inside it the wash's colours
    // drift every frame, so nearly all of it changes: it goes out without a comparison.
    if (!compareWhole) {
        SDL_Rect area;
        TakeNextFrameChangesWhole(SDLRectFromMRect(&shown, &area), 1);
    }
    compareWhole = false;
    PresentFrame();
    previousBox = *box;
}

// A pad's step as the key the keyboard would give for it; the keyboard's own steps
// arrive as key presses already. 0 when no pad stepped.
static int32_t PadStepKey(void)
{
    static const int32_t keyOfStep[] = {0,         SDLK_UP,     SDLK_DOWN,  SDLK_LEFT,
                                        SDLK_RIGHT, SDLK_RETURN, SDLK_ESCAPE};
    bool fromPad;
    for (int step; (step = NextMenuStep(&fromPad)) != StepNone;)
        if (fromPad) return keyOfStep[step];
    return 0;
}

bool DialogKeyFromPad(void) { return keyFromPad; }

// The whole box is on the screen: what was pressed, typed or clicked while it opened is
// dropped, and from here on every frame reads input, even before the texts are drawn (a
// player may act as soon as the box stands).
static void TakeInputFromNow(void)
{
    BeginKeyCapture();
    BeginMenuSteps();
    IgnoreEarlierClicks();
    standsWhole = true;
}

// An open box changes slowly (its colours drift, its texts shimmer) but wholly: it is
// drawn every other tick, for half what every tick would cost. Opening and closing keep
// every tick, and so does a frame that is late. Input ends the skipped tick at once (a key,
// a character, a pad's step, a press of the button), so it is taken as soon as before.
// The wait for both ticks is one: a wake-up costs too.
static bool InputCame(void) { return InputWaiting() || mousePressCount != pressesAtInput; }

static void PaceDialogFrame(void)
{
    bool late = (uint32_t)RawTicks() >= (uint32_t)nextFrameTick;
    if (late || closing || !boxDone) {
        frameStep = animationStep = PaceFrame(&nextFrameTick);
        return;
    }
    frameStep = 1;
    WaitForTick(nextFrameTick + 1, InputCame);
    if (InputCame()) { // the next frame comes at its own tick, no earlier
        WaitForTick(nextFrameTick, nullptr);
        animationStep = 1;
        return;
    }
    nextFrameTick++;
    animationStep = 2;
}

// ================================================================ one dialog frame
// Input (only while the box stands open), box step, corners, content (only while
// open), border, copy and present, pace. Returns false once the dialog is to close.
static bool DialogFrame(void)
{
    if ((closing && boxDone) || quitRequested) return false;
    nextFrameTick += frameStep;
    char typed = 0;
    int32_t key = 0;
    NextTypedChar(&typed);
    keyFromPad = false;
    if (!NextKeyPress(&key)) {
        key = PadStepKey();
        keyFromPad = key != 0;
    }
    pressesAtInput = mousePressCount;
    if (!closing && standsWhole && DialogStepsOf(dialogKind).input(&dialogResult, typed, key)) {
        SetMouseCursor(CursorHidden);
        shownCursor = CursorHidden;
        boxFrame = 0;
        closing = true;
    }
    RepaintIfAsked();
    MRect box;
    bool done = BoxStep(&box);
    boxDone = done;
    SaveDialogCorners(cleanCopy, &box);
    if (!closing && done) DrawContent(&box);
    DrawDialogFrame(FrameSurface, &box);
    ShowBox(&box);
    // (the frame drawn was boxFrame - animationStep, or the last one again)
    if (!closing && !standsWhole && (done || boxFrame - animationStep == LastBoxFrame))
        TakeInputFromNow();
    PaceDialogFrame();
    return true;
}

static void CloseDialog(void (*hook)(void))
{
    focusRegainedHook = hook;
    EndKeyCapture();
    RestoreFrame();
    PresentFrame();
    FreeSurface(&cleanCopy);
    FreeSurface(&header);
    FreeSurface(&headerWeights);
    FreeSurface(&headerMask);
}

// ---------------------------------------------------------------- follow-ups

// The music stops and the menu comes next; a game's score may ask for a name first, but
// the tutorial scores nothing.
static void EndGame(bool checkScores)
{
    Music_Start(-1);
    if (checkScores) CheckHighScore(players[0].score);
    if (gameType == 1)
        ShowGameOver();
    else
        FadeOut();
    showMainMenu = true;
}

// The hidden level skip: the next level with a fresh game; Alt lets the computer play
// the left board too.
static void SkipLevel(void)
{
    int32_t kept = level;
    SetUpGame(AltKeyHeld() ? Computer : Keyboard, Computer);
    level = kept;
    StartRound(true);
}

// The same level again, with the score the round started with.
static void Continue(void)
{
    PlayerState &s = players[0];
    s.score = s.shownScore = s.roundStartScore;
    DrawScore(0);
    StartRound(true);
}

static void FollowUp(int32_t result)
{
    switch (result) {
    case ResultEndGame: EndGame(true); break;
    case ResultSkipTutorial: EndGame(false); break;
    case ResultVideo:
        RunDialog(VideoDialog);
        RunDialog(PauseDialog);
        break;
    case ResultControls:
        RunDialog(ControlsDialog);
        RunDialog(PauseDialog);
        break;
    case ResultLevelSkip: SkipLevel(); break;
    case ResultContinue: Continue(); break;
    default: break;
    }
}

void RunDialog(int kind)
{
    void (*callersHook)(void) = focusRegainedHook;
    OpenDialog(kind);
    while (DialogFrame()) {
    }
    CloseDialog(callersHook);
    // A closed window ends the program: nothing the pointer merely rested on is acted upon.
    if (quitRequested) return;
    FollowUp(dialogResult);
}
