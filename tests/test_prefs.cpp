// test_prefs.cpp -- the preferences file: reading hand-made files, writing, the folder, the records' defaults and checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "prefs/prefs.h"
#include "screens/records.h"
#include "support.h"
#include "video/keyboard.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// One record as the file lays it out; length is the stored data length, which a
// test may set apart from the data actually following.
Bytes Record(const std::string &key, const Bytes &data, uint32_t length)
{
    Bytes r;
    r.push_back((uint8_t)key.size());
    for (char c : key) r.push_back((uint8_t)c);
    for (int k = 0; k < 4; k++) r.push_back((uint8_t)(length >> (8 * k)));
    for (uint8_t b : data) r.push_back(b);
    return r;
}
Bytes Record(const std::string &key, const Bytes &data) { return Record(key, data, (uint32_t)data.size()); }

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

template <typename T> Bytes BytesOf(const T &value)
{
    const uint8_t *b = (const uint8_t *)&value;
    return Bytes(b, b + sizeof value);
}

struct Parsed {
    std::string key;
    Bytes data;
};

// Splits a well-formed file into its records.
std::vector<Parsed> Parse(const Bytes &file)
{
    std::vector<Parsed> records;
    size_t at = 0;
    while (at < file.size()) {
        size_t n = file[at];
        std::string key(file.begin() + at + 1, file.begin() + at + 1 + n);
        const uint8_t *l = &file[at + 1 + n];
        uint32_t d = l[0] | l[1] << 8 | l[2] << 16 | (uint32_t)l[3] << 24;
        Bytes data(file.begin() + at + 5 + n, file.begin() + at + 5 + n + d);
        records.push_back({key, data});
        at += 5 + n + d;
    }
    return records;
}

// Every setting and record at its first-run value, with the preferences folder in a
// temporary folder of its own (SDL puts it under XDG_DATA_HOME); everything is put
// back afterwards.
class PrefsFile : public testing::Test {
  protected:
    TempDataHome home;
    std::string dataHome = home.path(), folder = home.folder(), file = folder + "FizzbanePrefs.bin";

    void SetUp() override { FirstRunValues(); }
    void TearDown() override { FirstRunValues(); }
    static void FirstRunValues()
    {
        musicOn = soundOn = fullscreen = widescreen = true;
        crispUpscaling = false;
        RestoreDefaultKeyBindings();
        ResetHighScores();
        ResetBestCombo();
    }
    void Write(const Bytes &bytes)
    {
        fs::create_directories(folder);
        std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), bytes.size());
    }
    Bytes Read(const std::string &path) const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Settings away from the first-run values, to see which ones a load replaces.
    static void Unusual()
    {
        musicOn = soundOn = fullscreen = widescreen = false;
        crispUpscaling = true;
        keyBindings[1][KeyDrop] = SDLK_q;
        highScores[3].score = 77;
        bestCombo.placedColumn = 4;
    }
};

TEST_F(PrefsFile, TheRecordsStartAsTheDefaults)
{
    EXPECT_STREQ(highScores[0].name, "Grumblor");
    EXPECT_EQ(highScores[0].score, 40000);
    EXPECT_STREQ(highScores[1].name, "Dr. Fizzbane");
    EXPECT_STREQ(highScores[9].name, "Glurp");
    for (int i = 0; i < HighScoreCount; i++) EXPECT_EQ(highScores[i].score, 40000 - 4000 * i);
    // The tutorial's combo, byte by byte.
    const uint8_t *b = (const uint8_t *)&bestCombo;
    for (int i = 0; i < 78; i++) {
        uint8_t want = (i >= 34 && i <= 36) || i == 50 || i == 51 ? 1 : (i == 37 || i == 38) ? 2 : 0;
        EXPECT_EQ(b[i], want) << "board byte " << i;
    }
    const uint8_t rest[] = {2, 2, 0, 0, 14, 1, 3, 0, 0, 0, 490 & 255, 490 >> 8, 0, 0};
    for (int i = 0; i < 14; i++) EXPECT_EQ(b[78 + i], rest[i]) << "byte " << 78 + i;
    EXPECT_STREQ(bestCombo.name, "Tutorial");
    EXPECT_TRUE(ComboRecordUsable(&bestCombo));
    EXPECT_EQ(ComboScore(&pendingCombo), 0);
}

TEST_F(PrefsFile, WithoutAFileNothingChanges)
{
    Unusual();
    LoadPreferences();
    EXPECT_FALSE(musicOn);
    EXPECT_TRUE(crispUpscaling);
    EXPECT_EQ(keyBindings[1][KeyDrop], SDLK_q);
    EXPECT_EQ(highScores[3].score, 77);
    EXPECT_EQ(bestCombo.placedColumn, 4);
}

TEST_F(PrefsFile, ASavedFileIs727BytesOfTheEightRecordsInOrder)
{
    Unusual();
    SavePreferences();
    Bytes bytes = Read(file);
    ASSERT_EQ(bytes.size(), 727u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 8), "MusicOn");
    struct Want {
        const char *key;
        Bytes data;
    } want[] = {
        {"MusicOn", {0}},
        {"SoundOn", {0}},
        {"KeyBindings", BytesOf(keyBindings)},
        {"HighScores", BytesOf(highScores)},
        {"BestCombo", BytesOf(bestCombo)},
        {"Fullscreen", {0}},
        {"Widescreen", {0}},
        {"CrispUpscaling", {1}},
    };
    std::vector<Parsed> records = Parse(bytes);
    ASSERT_EQ(records.size(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(records[i].key, want[i].key);
        EXPECT_EQ(records[i].data, want[i].data) << want[i].key;
    }
    // Nothing is left beside it: the temporary file became the file.
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(PrefsFile, ASavedFileReadsBackEveryValue)
{
    Unusual();
    SetRecordName(highScores[0].name, "Someone");
    bestCombo.name[0] = 'Z';
    HighScoreEntry scores[HighScoreCount];
    memcpy(scores, highScores, sizeof scores);
    ComboRecord combo = bestCombo;
    SavePreferences();
    FirstRunValues();
    LoadPreferences();
    EXPECT_FALSE(musicOn || soundOn || fullscreen || widescreen);
    EXPECT_TRUE(crispUpscaling);
    EXPECT_EQ(keyBindings[1][KeyDrop], SDLK_q);
    EXPECT_EQ(memcmp(highScores, scores, sizeof scores), 0);
    EXPECT_EQ(memcmp(&bestCombo, &combo, sizeof combo), 0);
}

TEST_F(PrefsFile, ReadsRecordsInAnyOrderAndSkipsUnknownOnes)
{
    Unusual();
    Bytes keys = BytesOf(keyBindings);
    HighScoreEntry scores[HighScoreCount];
    memcpy(scores, highScores, sizeof scores);
    FirstRunValues();
    Write(Join({Record("CrispUpscaling", {1}), Record("Widescreen", {0}), Record("Volume", {9, 9, 9}),
                Record("Fullscreen", {0}), Record("HighScores", BytesOf(scores)),
                Record("KeyBindings", keys), Record("SoundOn", {0}), Record("", {}),
                Record("MusicOn", {0})}));
    LoadPreferences();
    EXPECT_FALSE(musicOn || soundOn || fullscreen || widescreen);
    EXPECT_TRUE(crispUpscaling);
    EXPECT_EQ(keyBindings[1][KeyDrop], SDLK_q);
    EXPECT_EQ(highScores[3].score, 77);
}

TEST_F(PrefsFile, EachRecordChangesOnlyItsOwnValue)
{
    struct Case {
        const char *what;
        Bytes file;
        bool music, sound;
        int32_t tenthScore;
    } cases[] = {
        {"only SoundOn 0", Record("SoundOn", {0}), true, false, 4000},
        {"a longer key beginning with MusicOn", Record("MusicOnAndMore", {0}), false, true, 4000},
        {"a key shorter than MusicOn", Record("Music", {0}), true, true, 4000},
        {"HighScores of length 400", Record("HighScores", Bytes(400, 0)), true, true, 4000},
        {"the first MusicOn has the wrong length: the second is never read",
         Join({Record("MusicOn", {0, 0}), Record("MusicOn", {0})}), true, true, 4000},
        {"the first MusicOn decides", Join({Record("MusicOn", {1}), Record("MusicOn", {0})}), true,
         true, 4000},
        {"a flag byte other than 0 reads as on",
         Join({Record("MusicOn", {0}), Record("SoundOn", {2})}), false, true, 4000},
    };
    for (const Case &c : cases) {
        FirstRunValues();
        Write(c.file);
        LoadPreferences();
        EXPECT_EQ(musicOn, c.music) << c.what;
        EXPECT_EQ(soundOn, c.sound) << c.what;
        EXPECT_EQ(highScores[9].score, c.tenthScore) << c.what;
        EXPECT_TRUE(fullscreen && widescreen && !crispUpscaling) << c.what;
    }
}

TEST_F(PrefsFile, AHighScoreTableOfTheWrongLengthIsWrittenBackWhole)
{
    Write(Record("HighScores", Bytes(400, 0)));
    LoadPreferences();
    SavePreferences();
    std::vector<Parsed> records = Parse(Read(file));
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[3].key, "HighScores");
    EXPECT_EQ(records[3].data, BytesOf(highScores));
    EXPECT_EQ(records[3].data.size(), 440u);
}

TEST_F(PrefsFile, ARecordCutShortByTheEndOfTheFileIsIgnored)
{
    Bytes keys(32, 0x41);
    Bytes whole = Join({Record("MusicOn", {0}), Record("KeyBindings", keys)});
    // MusicOn takes bytes 0..12; then the key bindings' key length (13), key (14..24),
    // length (25..28) and data (29..60). Cut inside each.
    for (size_t keep : {60, 30, 27, 18, 14}) {
        FirstRunValues();
        Write(Bytes(whole.begin(), whole.begin() + keep));
        LoadPreferences();
        EXPECT_FALSE(musicOn) << keep << " bytes: the whole record before still counts";
        EXPECT_EQ(keyBindings[0][KeyLeft], SDLK_a) << keep << " bytes";
        EXPECT_EQ(keyBindings[1][KeyRotate], SDLK_UP) << keep << " bytes";
    }
    // A length far past the end of the file, on a record that is skipped.
    FirstRunValues();
    Write(Join({Record("Skipped", {}, 0xFFFFFFF0u), Record("SoundOn", {0})}));
    LoadPreferences();
    EXPECT_TRUE(soundOn);
}

// A pipe without a writer or a device that never ends would hold the start for ever, so
// each load runs in a child that an alarm ends. Only a regular file of at most 2689
// bytes (the eight records under keys of 255 bytes) is read; anything else leaves every
// value as it was, and the file as it is.
TEST_F(PrefsFile, OnlyARegularFileOfALengthTheGameReadsIsRead)
{
    // MusicOn 0, then a skipped record that brings the file to `length` bytes.
    auto padded = [](size_t length) {
        Bytes music = Record("MusicOn", {0});
        return Join({music, Record("Pad", Bytes(length - music.size() - 8, 7))});
    };
    struct Case {
        const char *what;
        Bytes bytes;       // a regular file of these bytes, when not made otherwise
        void (*make)(const std::string &file);
        bool read;
    } cases[] = {
        {"the longest file read", padded(2689), nullptr, true},
        {"one byte longer", padded(2690), nullptr, false},
        {"a link to /dev/zero", {}, [](const std::string &f) { fs::create_symlink("/dev/zero", f); },
         false},
        {"a named pipe without a writer", {},
         [](const std::string &f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},
        {"a folder", {}, [](const std::string &f) { fs::create_directory(f); }, false},
    };
    for (const Case &c : cases) {
        fs::remove_all(file);
        if (c.make) {
            fs::create_directories(folder);
            c.make(file);
        } else {
            Write(c.bytes);
        }
        fs::file_type kind = fs::symlink_status(file).type();
        EXPECT_EXIT(
            {
                alarm(20);
                LoadPreferences();
                exit(musicOn == !c.read ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
        EXPECT_EQ(fs::symlink_status(file).type(), kind) << c.what << ": left as it was";
    }
}

TEST_F(PrefsFile, NamesThatFillTheirFortyBytesAreCutToThirtyNine)
{
    HighScoreEntry scores[HighScoreCount];
    memcpy(scores, highScores, sizeof scores);
    memset(scores[4].name, 'W', 40);
    ComboRecord combo = bestCombo;
    memset(combo.name, 'B', 40);
    Write(Join({Record("HighScores", BytesOf(scores)), Record("BestCombo", BytesOf(combo))}));
    LoadPreferences();
    EXPECT_EQ(std::string(highScores[4].name), std::string(39, 'W'));
    EXPECT_EQ(highScores[4].score, 24000);
    EXPECT_EQ(std::string(bestCombo.name), std::string(39, 'B'));
    EXPECT_EQ(ComboScore(&bestCombo), 490);
    EXPECT_STREQ(highScores[3].name, "Duzir");
}

TEST_F(PrefsFile, AFailedSaveLeavesThePreviousFileAsItWas)
{
    Write(Record("MusicOn", {0}));
    Bytes before = Read(file);
    // The temporary file on a full disk: every write fails once it is flushed.
    fs::create_symlink("/dev/full", file + ".tmp");
    SavePreferences();
    EXPECT_EQ(Read(file), before);
    EXPECT_FALSE(fs::is_symlink(file + ".tmp")) << "the failed temporary file is removed";
    // A temporary file that cannot be created at all.
    fs::create_directory(file + ".tmp");
    SavePreferences();
    EXPECT_EQ(Read(file), before);
}

TEST_F(PrefsFile, TheTemporaryFileOfAnInterruptedSaveIsRemovedAtStart)
{
    // Killed as it quit, a save leaves the temporary file half written beside the file.
    Write(Record("MusicOn", {0}));
    Bytes before = Read(file);
    std::ofstream(file + ".tmp", std::ios::binary) << "\x07Music";
    std::ofstream(folder + "Other.tmp") << "not ours";
    LoadPreferences();
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    EXPECT_FALSE(musicOn) << "the intact file is read";
    EXPECT_EQ(Read(file), before);
    EXPECT_TRUE(fs::exists(folder + "Other.tmp")) << "only the preferences' own leftover goes";
    // Without the file itself too.
    fs::remove(file);
    std::ofstream(file + ".tmp") << "x";
    LoadPreferences();
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(PrefsFile, WithoutAFolderTheGameRunsOnTheDefaultsAndSavesNothing)
{
    // SDL cannot make its folder under a plain file, so it gives none.
    std::ofstream(dataHome + "/plain") << "x";
    setenv("XDG_DATA_HOME", (dataHome + "/plain/data").c_str(), 1);
    EXPECT_EQ(PreferencesFolder(), nullptr);
    char path[1024];
    EXPECT_FALSE(PreferencesPath("FizzbanePrefs.bin", path, sizeof path));
    Unusual();
    LoadPreferences();
    EXPECT_FALSE(musicOn);
    SavePreferences();
    EXPECT_EQ(std::distance(fs::directory_iterator(dataHome), fs::directory_iterator()), 1);
}

TEST_F(PrefsFile, AFolderWhosePathDoesNotFitIsNotUsed)
{
    // Nested folders bring the preferences folder to 1010 bytes: it fits, the file's
    // path does not. Past 1023 bytes the folder itself does not fit.
    std::string deep = dataHome;
    while (deep.size() + 1 + 200 + strlen("/Fizzbane/") < 1010) deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(1010 - deep.size() - strlen("/Fizzbane/") - 1, 'e');
    setenv("XDG_DATA_HOME", deep.c_str(), 1);
    const char *got = PreferencesFolder();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(strlen(got), 1010u);
    char path[1024];
    EXPECT_FALSE(PreferencesPath("FizzbanePrefs.bin", path, sizeof path));
    EXPECT_TRUE(PreferencesPath("short", path, sizeof path));
    SavePreferences();
    EXPECT_EQ(std::distance(fs::directory_iterator(deep + "/Fizzbane"), fs::directory_iterator()), 0);
    setenv("XDG_DATA_HOME", (deep + std::string(20, 'f')).c_str(), 1);
    EXPECT_EQ(PreferencesFolder(), nullptr);
}

TEST_F(PrefsFile, TheFolderIsTheProgramsOwnAndEndsInASeparator)
{
    const char *got = PreferencesFolder();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), folder);
    EXPECT_TRUE(fs::is_directory(folder));
    char path[1024];
    ASSERT_TRUE(PreferencesPath("FizzbanePrefs.bin", path, sizeof path));
    EXPECT_EQ(std::string(path), file);
}

TEST(ComboRecordCheck, ARecordIsUsableOnlyWhenEveryIndexingByteIsInsideItsTable)
{
    ResetBestCombo();
    const ComboRecord base = bestCombo;
    struct Case {
        int offset;
        uint8_t value;
        bool usable;
    } cases[] = {
        {82, 1, true},    {82, 12, true},   {82, 14, true},   {82, 0, false},
        {82, 13, false},  {82, 15, false},  {82, 0xFF, false}, {82, 0x81, false},
        {0, 10, true},    {0, 11, false},   {77, 0xFF, false}, {40, 8, true},
        {78, 9, true},    {78, 0, false},   {78, 10, false},  {79, 7, true},
        {79, 0, false},   {79, 200, false}, {83, 5, true},    {83, 6, false},
        {84, 3, true},    {84, 4, false},   {80, 1, true},    {85, 1, true},
    };
    for (const Case &c : cases) {
        ComboRecord r = base;
        ((uint8_t *)&r)[c.offset] = c.value;
        EXPECT_EQ(ComboRecordUsable(&r), c.usable) << "byte " << c.offset << " = " << (int)c.value;
    }
}

TEST(RecordNames, ANameIsCutToThirtyNineCharactersAndPaddedWithZeros)
{
    char name[40];
    memset(name, 'x', sizeof name);
    SetRecordName(name, std::string(50, 'N').c_str());
    EXPECT_EQ(std::string(name), std::string(39, 'N'));
    SetRecordName(name, "Ann");
    EXPECT_STREQ(name, "Ann");
    for (int i = 3; i < 40; i++) EXPECT_EQ(name[i], 0) << i;
}

} // namespace
