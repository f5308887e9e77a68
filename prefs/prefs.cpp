// prefs.cpp -- the settings and records kept between runs: the preferences file and its folder.
#include "prefs/prefs.h"

#include <SDL.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "screens/records.h"
#include "video/keyboard.h"

bool musicOn = true;
bool soundOn = true;
bool fullscreen = true;
bool widescreen = true;
bool crispUpscaling = false;

// The file is a sequence of records: key length (one byte), key text without a zero,
// data length (32-bit little-endian), data. Values are stored as they lie in memory,
// so the record layouts and the 32-bit keycodes are the file format.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the file's numbers are little-endian");

struct PrefsRecord {
    const char *key;
    void *value;
    uint32_t length;
    bool flag; // a bool in memory, one byte 0 or 1 in the file
};

// The eight records in the order they are written: 118 bytes of keys and lengths,
// 609 of data.
static const PrefsRecord prefsRecords[] = {
    {"MusicOn", &musicOn, 1, true},
    {"SoundOn", &soundOn, 1, true},
    {"KeyBindings", keyBindings, sizeof keyBindings, false},
    {"HighScores", highScores, sizeof highScores, false},
    {"BestCombo", &bestCombo, sizeof bestCombo, false},
    {"Fullscreen", &fullscreen, 1, true},
    {"Widescreen", &widescreen, 1, true},
    {"CrispUpscaling", &crispUpscaling, 1, true},
};
static_assert(sizeof keyBindings == 32 && sizeof highScores == 440 && sizeof bestCombo == 132,
              "the stored records keep their sizes");
enum {
    LongestRecord = 440,
    PathSize = 1024,
    // The eight records, each under the longest key a record can have (a longer stored
    // key with a known beginning still counts): no file the game reads is longer.
    LongestFile = 8 * (1 + 255 + 4) + 609,
};

static const char prefsFileName[] = "FizzbanePrefs.bin";

static char folderText[PathSize]; // the last answer of PreferencesFolder

const char *PreferencesFolder(void)
{
    char *folder = SDL_GetPrefPath(nullptr, "Fizzbane");
    if (!folder) return nullptr;
    int n = snprintf(folderText, sizeof folderText, "%s", folder);
    SDL_free(folder);
    return n >= 0 && (size_t)n < sizeof folderText ? folderText : nullptr;
}

bool PreferencesPath(const char *name, char *out, size_t size)
{
    const char *folder = PreferencesFolder();
    if (!folder) return false;
    int n = snprintf(out, size, "%s%s", folder, name);
    return n >= 0 && (size_t)n < size;
}

static void StoreValue(const PrefsRecord &r, const uint8_t *bytes)
{
    // A flag byte other than 0 reads as on, as the game treats it; the bool itself
    // only ever holds 0 or 1.
    if (r.flag)
        *(bool *)r.value = bytes[0] != 0;
    else
        memcpy(r.value, bytes, r.length);
}

// Searches the file from its start for the first record whose key begins with r's key
// (so a longer stored key with that beginning matches too). Only that record counts:
// with the right length it replaces the value, with another it is ignored. A record
// cut short by the end of the file changes nothing.
static void FindRecord(FILE *file, const PrefsRecord &r)
{
    if (fseek(file, 0, SEEK_SET) != 0) return;
    size_t keyLength = strlen(r.key);
    for (;;) {
        int n = fgetc(file);
        if (n == EOF) return;
        char key[256];
        uint8_t length[4];
        if (fread(key, 1, (size_t)n, file) != (size_t)n) return;
        key[n] = 0;
        if (fread(length, 1, 4, file) != 4) return;
        uint32_t d = length[0] | length[1] << 8 | length[2] << 16 | (uint32_t)length[3] << 24;
        if (strncmp(key, r.key, keyLength) == 0) {
            uint8_t bytes[LongestRecord];
            if (d == r.length && fread(bytes, 1, d, file) == d) StoreValue(r, bytes);
            return;
        }
        // A length past what fseek can take reaches past any file this reads.
        if ((int64_t)d > (int64_t)LONG_MAX || fseek(file, (long)d, SEEK_CUR) != 0) return;
    }
}

void ReadPreferences(FILE *file)
{
    for (const PrefsRecord &r : prefsRecords) FindRecord(file, r);
    TerminateRecordNames();
}

bool WritePreferences(FILE *file)
{
    for (const PrefsRecord &r : prefsRecords) {
        uint8_t keyLength = (uint8_t)strlen(r.key);
        uint8_t length[4] = {(uint8_t)r.length, (uint8_t)(r.length >> 8),
                             (uint8_t)(r.length >> 16), (uint8_t)(r.length >> 24)};
        uint8_t flag = r.flag && *(const bool *)r.value;
        const void *value = r.flag ? &flag : r.value;
        fputc(keyLength, file);
        fwrite(r.key, 1, keyLength, file);
        fwrite(length, 1, 4, file);
        fwrite(value, 1, r.length, file);
    }
    return ferror(file) == 0;
}

// Where a save of `name` writes before the file is renamed into place.
static bool TemporaryPath(const char *name, char *out, size_t size)
{
    char tempName[256];
    snprintf(tempName, sizeof tempName, "%s.tmp", name);
    return PreferencesPath(tempName, out, size);
}

FILE *OpenKeptFile(const char *name, uintmax_t longest)
{
    char path[PathSize], temp[PathSize];
    if (!PreferencesPath(name, path, sizeof path)) return nullptr;
    // A save cut short (the program killed as it quit) leaves its temporary file beside
    // the intact one; nothing else would ever remove it.
    std::error_code error;
    if (TemporaryPath(name, temp, sizeof temp) && std::filesystem::is_regular_file(temp, error))
        std::filesystem::remove(temp, error);
    // A device or a pipe in its place could hold the start for ever (a pipe without a
    // writer already in opening): only a regular file of a length the game writes is read.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    uintmax_t length = std::filesystem::file_size(path, error);
    if (error || length > longest) return nullptr;
    return fopen(path, "rb");
}

void LoadPreferences(void)
{
    FILE *file = OpenKeptFile(prefsFileName, LongestFile);
    if (!file) return;
    ReadPreferences(file);
    fclose(file);
}

// Flushes the stream and, where the system offers it, the disk's cache, so the
// rename that follows never puts a file in place whose bytes are not stored yet.
static bool FinishFile(FILE *file)
{
    bool ok = fflush(file) == 0;
#if !defined(_WIN32)
    ok = ok && fsync(fileno(file)) == 0;
#endif
    return fclose(file) == 0 && ok;
}

bool SaveFileBesidePreferences(const char *name, bool (*write)(FILE *file))
{
    char path[PathSize], temp[PathSize];
    if (!PreferencesPath(name, path, sizeof path)) return false;
    if (!TemporaryPath(name, temp, sizeof temp)) return false;
    FILE *file = fopen(temp, "wb");
    if (!file) return false;
    bool written = write(file);
    if (!FinishFile(file) || !written) {
        remove(temp);
        return false;
    }
    // std::filesystem replaces an existing file on every system, as rename() does on POSIX.
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) remove(temp);
    return !error;
}

void SavePreferences(void) { SaveFileBesidePreferences(prefsFileName, WritePreferences); }
