// xmpkit.h -- the module replay kit: five operations over libxmp that the music stream relies on.
#pragma once
#include <cstddef>
#include <cstdint>

#include <xmp.h>

// A parsed module. libxmp keeps module and player in one context, so the replay
// borrows the module's context: dispose of the replay before its module.
struct XmpKitModule {
    xmp_context context;
    bool hasReplay; // one replay per module at a time
};

// Playback state. libxmp runs only between XMP_MIN_SRATE and XMP_MAX_SRATE, so other
// output rates are served by repeating each rendered frame (above) or keeping every
// few frames (below); everything else about the sound is libxmp's.
struct XmpKitReplay {
    XmpKitModule *module;
    int repeat;         // output frames per rendered frame
    int keepEvery;      // rendered frames per output frame
    int phase;          // rendered frames to drop before the next one kept
    int speedPercent;   // tempo percentage libxmp runs at now
    uint32_t muteMask;  // channels muted now, bit n = channel n
    int renderRate;     // the rate libxmp renders at
};

// Parses a MOD, S3M, XM (or any format libxmp knows) from memory. On failure gives
// null and a message in errorText (64 bytes, cleared first), such as
// "MOD Format not recognised!". The caller keeps the bytes for the module's life.
XmpKitModule *XmpKit_LoadModule(const uint8_t *bytes, size_t size, char errorText[64]);
// A replay from the song's start at any positive output rate; interpolation off
// renders nearest-neighbour. Null if the module already has one or libxmp refuses.
XmpKitReplay *XmpKit_NewReplay(XmpKitModule *module, int rate, bool interpolate);
// Renders the next tick: stereo frames into out (interleaved L, R, at most
// capacity values), returns the frame count; 0 only when libxmp fails. speedPercent
// scales the tempo (130 plays 1.3 times as fast) without touching the pitch. After
// the song's last position the song starts again, so the output never runs dry.
int XmpKit_RenderTick(XmpKitReplay *replay, int32_t *out, int capacity, uint32_t muteMask,
                      int speedPercent);
void XmpKit_FreeReplay(XmpKitReplay *replay);
void XmpKit_FreeModule(XmpKitModule *module);

// The kit's buffer-length rule: values RenderTick may want for one tick at this
// output rate and any speed down to slowestPercent (the longest tick is that of
// libxmp's slowest tempo, XMP_MIN_BPM, at that speed).
int XmpKit_TickBufferValues(int rate, int slowestPercent);
