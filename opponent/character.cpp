// character.cpp -- the opponent character's portrait: resting, glancing, blinking, talking, flinching, glowing.
#include "opponent/character.h"

#include <cmath>

#include "game/board.h"
#include "game/random.h"
#include "graphics/blit.h"
#include "graphics/picture.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "video/present.h"

// Runs a timer-driven animation and composes the result into one small picture. StartCharacter
// fills the surfaces that InitCharacter allocates, so it has to come second. After that
// AnimateCharacter lets StepMode choose a frame and the two glow steppers advance their phases,
// each against its own tick, and redraws when one of them reports a change. SetCharacterTalking
// and CharacterFlinch draw nothing themselves: they overwrite the shared mode and its timer, and a
// later AnimateCharacter pass acts on them.
SDL_Surface *portraitSurface;
SDL_Surface *characterSheet;
SDL_Surface *glowMaskSheet;
int32_t characterFrame;
int32_t characterMode;
int32_t characterTime;
int32_t glowStep[2], glowTime[2];
int32_t dangerStep, dangerTime;
int32_t pulseWeak[30], pulseMedium[30], pulseStrong[30];

enum {
    PortraitSize = 64,
    FrameCount = 15,
    PulsePhases = 30,
    TalkFrameA = 5,
    TalkFrameB = 6,
    FlinchFrame = 7,
    DangerState = 3,
};

// The order matters: Rest picks its successor as Random(2) + 1, and the blinks advance by adding
// one.
enum CharacterMode { Rest, Glance, BlinkA, BlinkB, BlinkC, TalkA, TalkB, Flinch };

// Face row by the right player's characterState: even calm, behind or in danger
// worried, ahead pleased.
static const int8_t expressionRow[4] = {0, 1, 2, 1};

// Frees the old surface first, so repeated initialisation does not leak; the slots start out null
// as globals.
static void Replace(SDL_Surface **slot, SDL_Surface *fresh)
{
    if (*slot) SDL_FreeSurface(*slot);
    *slot = fresh;
}

static void BuildPulseTables(void)
{
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < PulsePhases; k++) {
        double s = std::sin(k * pi / PulsePhases);
        // Squaring makes the pulse start and end gently, so phase 29 wraps to 0 without a jump. At
        // k = 15 the sine is 1 and the tables peak at 96, 128 and 192.
        s *= s;
        pulseWeak[k] = (int32_t)(s * 0.375 * 256.0);
        pulseMedium[k] = (int32_t)(s * 0.5 * 256.0);
        pulseStrong[k] = (int32_t)(s * 0.75 * 256.0);
    }
}

void InitCharacter(void)
{
    SDL_Rect portrait = {0, 0, PortraitSize, PortraitSize};
    SDL_Rect sheet = {0, 0, PortraitSize * FrameCount, PortraitSize};
    SDL_Rect masks = {0, 0, PortraitSize * FrameCount, PortraitSize * 3};
    Replace(&portraitSurface, SDLU_InitSurface(&portrait, 32));
    Replace(&characterSheet, SDLU_InitSurface(&sheet, 32));
    Replace(&glowMaskSheet, SDLU_InitSurface(&masks, 8));
    portraitRect = {0, 0, PortraitSize, PortraitSize};
    PlaceMRect(&portraitRect, 0.5, 0.5);
    characterMode = Rest;
    BuildPulseTables();
}

// The masks are read at 8 bits and copied byte for byte: drawing a 32-bit picture
// straight into the grey surface would keep only eight grey levels.
static void DrawMaskPicture(int number)
{
    SDL_Surface *mask = LoadPicture(number, 8);
    // Without a picture the mask sheet keeps its previous contents.
    if (!mask) return;
    BlitSurface(mask, nullptr, glowMaskSheet, nullptr);
    SDL_FreeSurface(mask);
}

void StartCharacter(int artSet)
{
    if (characterSheet) DrawPicture(characterSheet, 5000 + artSet);
    if (glowMaskSheet) DrawMaskPicture(5100 + artSet);
    int32_t now = GameTicks();
    dangerTime = now;
    glowStep[0] = glowStep[1] = 0;
    characterMode = Rest;
    characterState[0] = characterState[1] = 0;
    characterTime = now;
    glowTime[0] = glowTime[1] = now;
}

static int Expression(void)
{
    int state = characterState[1];
    return state >= 0 && state < 4 ? expressionRow[state] : 0;
}

/*
==================
StepMode

One step of the character's mode: the frame it shows, when the next step comes and
which mode that is. Rest leads to a glance or a blink at random; talking alternates
until the tutorial stops it; a flinch always returns to rest.
==================
*/
static void StepMode(void)
{
    // Each expression owns five consecutive frames: rest, two glances, two blink stages. State 3
    // gives row 1, so rest is frame 5 and the middle of a blink frame 9.
    int face = 5 * Expression();
    // New times count from the scheduled tick, not from the current one, so a late pass does not
    // slow the animation; it catches up one step per pass.
    int32_t t = characterTime;
    switch (characterMode) {
    case Rest:
        characterFrame = face;
        characterTime = t + 60 + Random(180);
        characterMode = Random(2) + 1;
        break;
    case Glance:
        characterTime = t + 40 + Random(60);
        characterFrame = face + 1 + Random(2);
        characterMode = Rest;
        break;
    case BlinkA:
    case BlinkB:
    case BlinkC:
        // A blink shows offsets 3, 4, 3 for three ticks each.
        characterFrame = face + (characterMode == BlinkB ? 4 : 3);
        characterTime = t + 3;
        characterMode = characterMode == BlinkC ? Rest : characterMode + 1;
        break;
    case TalkA:
    case TalkB:
        // Talking and flinching use fixed frames, whatever the expression.
        characterFrame = characterMode == TalkA ? TalkFrameA : TalkFrameB;
        characterTime = t + 8;
        characterMode = characterMode == TalkA ? TalkB : TalkA;
        break;
    case Flinch:
        characterFrame = FlinchFrame;
        characterTime = t + 60;
        characterMode = Rest;
        break;
    default: // never set by the game; back to rest
        characterMode = Rest;
        break;
    }
}

// Strictly later: a timer set to the current tick fires on the next tick at the earliest.
static bool HasPassed(int32_t now, int32_t moment) { return (uint32_t)now > (uint32_t)moment; }

static bool StepDangerGlow(int32_t now)
{
    if (!HasPassed(now, dangerTime)) return false;
    // The timer keeps running outside danger too, so no backlog of steps builds up before the next
    // pulse. A full pulse takes 30 phases of 2 ticks, 60 ticks.
    dangerTime += 2;
    if (characterState[1] != DangerState) {
        dangerStep = 0; // stays on the portrait until something else redraws it
        return false;
    }
    dangerStep = (dangerStep + 1) % PulsePhases;
    return true;
}

static bool StepGlowLayer(int i, int32_t now)
{
    const PortraitGlow &glow = levelRecord[1].portraitGlow[i];
    if (!HasPassed(now, glowTime[i])) return false;
    glowTime[i] += glow.interval;
    // Black means the layer is off; phase 0 makes ComposePortrait skip it.
    if (glow.red == 0 && glow.green == 0 && glow.blue == 0) {
        glowStep[i] = 0;
        return false;
    }
    glowStep[i] = (glowStep[i] + 1) % PulsePhases;
    return true;
}

static MRect FrameRect(int frame, int row)
{
    // MRect runs top, left, bottom, right: frame 7 in row 2 gives 128, 448, 192, 512.
    MRect r = {(int16_t)(PortraitSize * row), (int16_t)(PortraitSize * frame),
               (int16_t)(PortraitSize * row + PortraitSize), (int16_t)(PortraitSize * frame + PortraitSize)};
    return r;
}

static int ShownFrame(void) { return characterFrame >= 0 && characterFrame < FrameCount ? characterFrame : 0; }

static void ComposePortrait(void)
{
    int frame = ShownFrame();
    MRect from = FrameRect(frame, 0), whole = FrameRect(0, 0);
    SDL_Rect source;
    // Copying the plain frame first wipes the previous tints, which would otherwise pile up with
    // each pass.
    BlitSurface(characterSheet, SDLRectFromMRect(&from, &source), portraitSurface, nullptr);
    for (int i = 0; i < 2; i++) {
        if (glowStep[i] == 0) continue;
        const PortraitGlow &glow = levelRecord[1].portraitGlow[i];
        const int32_t *pulse = glow.pulseTable ? pulseStrong : pulseWeak;
        MRect mask = FrameRect(frame, i + 1);
        TintThroughMask(glowMaskSheet, portraitSurface, &mask, &whole, glow.red, glow.green, glow.blue,
                        pulse[glowStep[i]]);
    }
    if (dangerStep != 0) {
        MRect mask = FrameRect(frame, 0);
        TintThroughMask(glowMaskSheet, portraitSurface, &mask, &whole, 255, 255, 181, pulseMedium[dangerStep]);
    }
}

void AnimateCharacter(void)
{
    if (!portraitSurface) return;
    int32_t now = GameTicks();
    bool changed = false;
    if (HasPassed(now, characterTime)) {
        StepMode();
        changed = true;
    }
    // The |= operator does not short-circuit, so every timer advances even when an earlier one
    // already reported a change.
    changed |= StepDangerGlow(now);
    changed |= StepGlowLayer(0, now);
    changed |= StepGlowLayer(1, now);
    if (!changed) return;
    SDLU_AcquireSurface(portraitSurface);
    ComposePortrait();
    SDLU_ReleaseSurface(portraitSurface);
    if (!FrameSurface) return;
    SDL_Rect to;
    BlitToFrame(portraitSurface, nullptr, SDLRectFromMRect(&portraitRect, &to));
}

void DrawCharacter(void)
{
    if (!characterSheet || !FrameSurface) return;
    // Reads the sheet directly and leaves portraitSurface alone; the tints return with the next
    // AnimateCharacter redraw.
    MRect from = FrameRect(ShownFrame(), 0);
    SDL_Rect source, to;
    BlitToFrame(characterSheet, SDLRectFromMRect(&from, &source), SDLRectFromMRect(&portraitRect, &to));
}

void SetCharacterTalking(int on)
{
    if (on != 0 && on != 1) return;
    characterMode = on ? TalkA : Rest;
    // Cuts short whatever wait the previous mode had scheduled, so the switch shows almost at
    // once.
    characterTime = GameTicks();
}

void CharacterFlinch(void)
{
    characterMode = Flinch;
    characterTime = GameTicks();
}
