// xmpkit.cpp -- the module replay kit: five operations over libxmp that the music stream relies on.
#include "audio/xmpkit.h"

#include <cstdio>
#include <cstdlib>

// Loads a tracker module from memory and renders it tick by tick through libxmp as interleaved
// stereo at the output rate asked for. Loading yields a module that owns the libxmp context. A
// replay borrows that context, starts the player and remembers the speed, mutes and frame phase
// from tick to tick. ChooseRenderRate serves both the replay and the buffer-length rule, so the
// two agree on the sizes. A replay must be freed before its module.
static const char *LoadErrorText(int code)
{
    switch (-code) {
    case XMP_ERROR_FORMAT:
    case XMP_ERROR_INVALID: return "MOD Format not recognised!";
    case XMP_ERROR_LOAD: return "Module data is damaged";
    case XMP_ERROR_DEPACK: return "Packed module could not be unpacked";
    case XMP_ERROR_SYSTEM: return "System error while reading the module";
    }
    return "Module could not be loaded";
}

XmpKitModule *XmpKit_LoadModule(const uint8_t *bytes, size_t size, char errorText[64])
{
    errorText[0] = '\0';
    // Gives libxmp a valid address when bytes is null; size is passed on unchanged.
    static const uint8_t nothing = 0;
    xmp_context context = xmp_create_context();
    int code = context ? xmp_load_module_from_memory(context, bytes ? bytes : &nothing, (long)size)
                       : -XMP_ERROR_SYSTEM;
    if (code < 0) {
        snprintf(errorText, 64, "%s", LoadErrorText(code));
        if (context) xmp_free_context(context);
        return nullptr;
    }
    // From here the module owns the context, and calloc leaves hasReplay false, so a first replay
    // is allowed.
    XmpKitModule *module = (XmpKitModule *)calloc(1, sizeof *module);
    module->context = context;
    return module;
}

// libxmp's own rate range; other rates render at a whole multiple or fraction of the asked one.
static void ChooseRenderRate(int rate, int *renderRate, int *repeat, int *keepEvery)
{
    int64_t r = rate;
    *repeat = *keepEvery = 1;
    // Rounds up, so the divided rate fits under the maximum: with libxmp's limit of 49170, 96000
    // gives repeat 2 and a render rate of 48000.
    if (r > XMP_MAX_SRATE) *repeat = (int)((r + XMP_MAX_SRATE - 1) / XMP_MAX_SRATE);
    // Rounds up likewise: with the minimum of 4000, 3000 gives keepEvery 2 and a render rate of
    // 6000.
    if (r < XMP_MIN_SRATE) *keepEvery = (int)((XMP_MIN_SRATE + r - 1) / r);
    *renderRate = (int)((r * *keepEvery + *repeat / 2) / *repeat);
}

XmpKitReplay *XmpKit_NewReplay(XmpKitModule *module, int rate, bool interpolate)
{
    if (!module || module->hasReplay || rate <= 0) return nullptr;
    XmpKitReplay *replay = (XmpKitReplay *)calloc(1, sizeof *replay);
    ChooseRenderRate(rate, &replay->renderRate, &replay->repeat, &replay->keepEvery);
    if (xmp_start_player(module->context, replay->renderRate, 0) != 0) {
        free(replay);
        return nullptr;
    }
    // Must follow xmp_start_player, since libxmp refuses this setting while no player is running.
    xmp_set_player(module->context, XMP_PLAYER_INTERP,
                   interpolate ? XMP_INTERP_LINEAR : XMP_INTERP_NEAREST);
    replay->module = module;
    // Matches libxmp's default tempo factor of 1, so ApplyControls calls libxmp only once another
    // speed is asked for.
    replay->speedPercent = 100;
    module->hasReplay = true;
    return replay;
}

// libxmp's tempo factor stretches every tick: 100 / percent.
static void ApplyControls(XmpKitReplay *replay, uint32_t muteMask, int speedPercent)
{
    xmp_context context = replay->module->context;
    if (speedPercent < 1) speedPercent = 1;
    if (speedPercent != replay->speedPercent) {
        xmp_set_tempo_factor(context, 100.0 / speedPercent);
        replay->speedPercent = speedPercent;
    }
    // Ends as soon as the masks agree. Going from 0001 to 0101 toggles only channel 2.
    for (int channel = 0; channel < 32 && muteMask != replay->muteMask; channel++) {
        uint32_t bit = 1u << channel;
        if ((muteMask ^ replay->muteMask) & bit) {
            // 1 mutes in libxmp 4.5, whatever its manual says; the channel fades out over a tick.
            xmp_channel_mute(context, channel, (muteMask & bit) ? 1 : 0);
            replay->muteMask ^= bit;
        }
    }
}

int XmpKit_RenderTick(XmpKitReplay *replay, int32_t *out, int capacity, uint32_t muteMask,
                      int speedPercent)
{
    if (!replay) return 0;
    // Comes before the tick is played, so new mutes and speed already apply to it.
    ApplyControls(replay, muteMask, speedPercent);
    if (xmp_play_frame(replay->module->context) != 0) return 0;
    xmp_frame_info info;
    xmp_get_frame_info(replay->module->context, &info);
    const int16_t *in = (const int16_t *)info.buffer;
    // A rendered frame is two 16-bit samples, four bytes; capacity counts single values, so room
    // is half of it.
    int rendered = info.buffer_size / 4, written = 0, room = capacity / 2;
    for (int i = 0; i < rendered; i++, in += 2) {
        if (replay->phase > 0) {
            replay->phase--;
            continue;
        }
        // phase lives in the replay, so the keep-and-drop pattern runs on across ticks. Once room
        // is used up the loop still walks the remaining input, which keeps phase in step while the
        // surplus is dropped.
        replay->phase = replay->keepEvery - 1;
        for (int r = 0; r < replay->repeat && written < room; r++, written++) {
            out[2 * written] = in[0];
            out[2 * written + 1] = in[1];
        }
    }
    return written;
}

void XmpKit_FreeReplay(XmpKitReplay *replay)
{
    if (!replay) return;
    // Reads the context through the module, so the module must still exist here.
    xmp_end_player(replay->module->context);
    replay->module->hasReplay = false;
    free(replay);
}

void XmpKit_FreeModule(XmpKitModule *module)
{
    if (!module) return;
    xmp_release_module(module->context);
    xmp_free_context(module->context);
    free(module);
}

int XmpKit_TickBufferValues(int rate, int slowestPercent)
{
    int renderRate, repeat, keepEvery;
    if (rate <= 0) return 0;
    if (slowestPercent < 1) slowestPercent = 1;
    ChooseRenderRate(rate, &renderRate, &repeat, &keepEvery);
    // A tick lasts 2.5 / tempo seconds, stretched by 100 / percent; one frame of slack
    // for rounding, and a kept frame may start a partial group.
    int64_t rendered = (int64_t)renderRate * 250 / ((int64_t)XMP_MIN_BPM * slowestPercent) + 2;
    int64_t frames = rendered * repeat / keepEvery + repeat;
    return (int)(2 * frames);
}
