// modstream.h -- the music stream: a tracker module rendered one tick at a time through the kit.
#pragma once
#include "audio/mixer.h"

// Tempo factors the stream accepts; its buffer is sized for the slowest.
#define CMModSlowestSpeed 0.5
#define CMModFastestSpeed 4.0

// Reads the file whole and starts a replay at the mixer's rate: a stopped voice
// that never runs dry. Fatal with the kit's text if it is no module (Music_Start).
CMVoice *CMVoice_LoadMOD(const char *path);
// The loader's second half, shared with the module fuzz target: a stopped voice at
// rate over the module in file (malloc'd, size bytes), which the stream now owns. Null
// with the kit's text in errorText when the kit takes no module; file is freed then.
CMVoice *CMVoice_NewMod(uint8_t *file, size_t size, int rate, char errorText[64]);
// Tempo factor, 1.0 normal, clamped to the range above; the pitch stays.
// Music_SpeedUp and Music_NormalSpeed call it on the game thread.
void CMModStream_SetSpeed(CMVoice *voice, double factor);
// Fatal unless the voice is a live module stream voice; gives its stream record.
CMModStream *CMModStream_Check(CMVoice *voice);
