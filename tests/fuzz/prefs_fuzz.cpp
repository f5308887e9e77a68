// prefs_fuzz.cpp -- libFuzzer target: any file read as the preferences, then written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "prefs/prefs.h"
#include "screens/records.h"
#include "video/keyboard.h"

struct Values {
    bool flags[5];
    int32_t keys[2][4];
    HighScoreEntry scores[HighScoreCount];
    ComboRecord combo;
};

static void Take(Values *v)
{
    memset(v, 0, sizeof *v); // the padding after the flags compares too
    bool flags[5] = {musicOn, soundOn, fullscreen, widescreen, crispUpscaling};
    memcpy(v->flags, flags, sizeof flags);
    memcpy(v->keys, keyBindings, sizeof v->keys);
    memcpy(v->scores, highScores, sizeof v->scores);
    v->combo = bestCombo;
}

static void Require(bool holds, const char *what)
{
    if (holds) return;
    fprintf(stderr, "prefs_fuzz: %s\n", what);
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // libFuzzer hands over exactly size bytes, so ASan sees any read past the file.
    if (size > 0) {
        FILE *in = fmemopen((void *)data, size, "rb");
        if (!in) return 0;
        ReadPreferences(in);
        fclose(in);
    }
    for (const HighScoreEntry &e : highScores) Require(memchr(e.name, 0, 40), "a score's name runs on");
    Require(memchr(bestCombo.name, 0, 40), "the best combo's name runs on");
    (void)ComboRecordUsable(&bestCombo);

    // Whatever was read is written as the eight records, 727 bytes, and reads back the same.
    Values before, after;
    Take(&before);
    static char file[1024];
    FILE *out = fmemopen(file, sizeof file, "wb");
    Require(out && WritePreferences(out), "writing failed");
    long written = ftell(out);
    fclose(out);
    Require(written == 727, "the written file is not 727 bytes");
    FILE *back = fmemopen(file, (size_t)written, "rb");
    ReadPreferences(back);
    fclose(back);
    Take(&after);
    Require(memcmp(&before, &after, sizeof before) == 0, "the written file reads back differently");
    return 0;
}
