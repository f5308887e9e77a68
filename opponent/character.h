// character.h -- the opponent character's portrait: resting, glancing, blinking, talking, flinching, glowing.
#pragma once
#include <SDL.h>
#include <cstdint>

// The 64x64 portrait is composed on portraitSurface from one of the 15 frames of
// characterSheet (picture 5000 + artSet, frame f at x = 64 f) and tinted through
// glowMaskSheet (5100 + artSet, 8-bit): row 0 the danger mask, rows 1 and 2 the masks
// of the level's two glow layers.
extern SDL_Surface *portraitSurface;
extern SDL_Surface *characterSheet;
extern SDL_Surface *glowMaskSheet;

extern int32_t characterFrame; // frame shown, 0..14
extern int32_t characterMode;  // 0 rest, 1 glance, 2..4 blink, 5 and 6 talk, 7 flinch
extern int32_t characterTime;  // tick of the next mode step
extern int32_t glowStep[2], glowTime[2]; // glow layers 1 and 2: phase 0..29, next tick
extern int32_t dangerStep, dangerTime;   // the pale yellow pulse while in danger

// Pulse weights by phase 0..29: sin^2 of the phase times 0.375, 0.5 and 0.75 of 256.
extern int32_t pulseWeak[30], pulseMedium[30], pulseStrong[30];

// Once, from the loading sequence: the three surfaces, portraitRect at its first
// place, mode 0 and the pulse tables. Calling it again replaces the surfaces.
void InitCharacter(void);
// From the round start and the solitaire level change, with the right player's
// artSet: the level's sheet and masks, rest and glows restarted, both players'
// characterState even.
void StartCharacter(int artSet);
// Once per main-loop pass during play, after UpdatePlayers: one step of each timer
// that has passed; the portrait is recomposed and copied to the frame only then.
void AnimateCharacter(void);
// From the full play-screen repaint: the current frame, without glows, to the frame.
void DrawCharacter(void);
// From the tutorial: 1 talks (frames 5 and 6 in turn), 0 rests; other values do nothing.
void SetCharacterTalking(int on);
// From the see-through drop when a stack lands on the right board: a second of
// flinching, then rest (talking stops too).
void CharacterFlinch(void);
