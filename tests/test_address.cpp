// test_address.cpp -- the remembered join address: its file beside the preferences file, and reading "host:port".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "prefs/address.h"
#include "prefs/prefs.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a test that needs the file to exist
// must check that separately.
std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RememberedAddress, LoadingKeepsOnlyAFileAsTheGameWritesIt)
{
    // The bytes are the file's exact content, and an empty loaded text means the file is refused
    // or holds nothing. Rows with control or zero bytes give their length, since a plain literal
    // would end at the zero. AddressSize counts the terminator, so AddressSize - 1 characters are
    // the longest address that loads.
    struct Case {
        const char *name;
        bool present;
        std::string bytes;
        std::string loaded;
    } cases[] = {
        {"missing", false, "", ""},
        {"empty", true, "", ""},
        {"normal", true, "example.org:27961\n", "example.org:27961"},
        {"without a port", true, "192.168.1.20\n", "192.168.1.20"},
        {"without a line end", true, "10.0.0.5", "10.0.0.5"},
        {"a Windows line end", true, "10.0.0.5\r\n", "10.0.0.5"},
        {"a line end alone", true, "\n", ""},
        {"a second line", true, "10.0.0.5\nmore\n", ""},
        {"two line ends", true, "10.0.0.5\n\n", ""},
        {"a space", true, "bad address\n", ""},
        {"control bytes", true, std::string("\x01\x02zz\n", 5), ""},
        {"a zero byte", true, std::string("ab\0cd\n", 6), ""},
        {"bytes above ASCII", true, "h\xC3\xA9te\n", ""},
        {"the longest", true, std::string(AddressSize - 1, 'a') + "\n",
         std::string(AddressSize - 1, 'a')},
        {"one too long", true, std::string(AddressSize, 'a') + "\n", ""},
        {"far too long", true, std::string(5000, 'a'), ""},
    };
    for (const Case &c : cases) {
        // A new home for each case keeps the file of one row from being found by the next.
        TempDataHome home;
        // The home starts out empty, and opening a stream does not create the folders on its path.
        fs::create_directories(home.folder());
        if (c.present)
            std::ofstream(home.folder() + "FizzbaneAddress.txt", std::ios::binary) << c.bytes;
        char out[AddressSize];
        // Filled with something other than an empty string, so a load that finds no address must
        // write the empty result itself to pass.
        memset(out, 'x', sizeof out);
        LoadLastAddress(out, sizeof out);
        EXPECT_EQ(std::string(out), c.loaded) << c.name;
    }
}

// A pipe without a writer would hold the join entry for ever in opening, so each load
// runs in a child that an alarm ends: what is not a regular file holds no address.
TEST(RememberedAddress, OnlyARegularFileIsRead)
{
    struct Case {
        const char *what;
        void (*make)(const std::string &file);
        const char *loaded;
    } cases[] = {
        {"a named pipe without a writer",
         [](const std::string &f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, ""},
        {"a link to /dev/zero", [](const std::string &f) { fs::create_symlink("/dev/zero", f); }, ""},
        {"a link to a file of an address",
         [](const std::string &f) {
             // The temporary stream closes at the end of this statement, so the address is on file
             // before the link leads to it. This row expects a link to be judged by what it points
             // to.
             std::ofstream(f + ".real") << "example.org\n";
             fs::create_symlink(f + ".real", f);
         },
         "example.org"},
    };
    for (const Case &c : cases) {
        TempDataHome home;
        fs::create_directories(home.folder());
        c.make(home.folder() + "FizzbaneAddress.txt");
        // The child can report only through its exit code: 0 when the text matches, 1 when it does
        // not. A load stopped by the alarm dies by a signal, which ExitedWithCode(0) does not
        // accept. As exit runs no destructors of locals, the home is left for the parent to
        // remove.
        EXPECT_EXIT(
            {
                alarm(20);
                char out[AddressSize] = "unset";
                LoadLastAddress(out, sizeof out);
                exit(strcmp(out, c.loaded) == 0 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
    }
}

TEST(RememberedAddress, ASaveIsReadBackAndLeavesThePreferencesFileAlone)
{
    TempDataHome home;
    SavePreferences();
    const std::string prefs = home.folder() + "FizzbanePrefs.bin";
    const std::string before = Contents(prefs);
    // Guards the last comparison: without a preferences file both readings would be empty and
    // would agree.
    ASSERT_EQ(before.size(), 727u);
    // Saved twice so that the second address is seen to replace the first, not to follow it in the
    // file.
    SaveLastAddress("first.example:1");
    SaveLastAddress("192.168.1.20:27962");
    EXPECT_EQ(Contents(home.folder() + "FizzbaneAddress.txt"), "192.168.1.20:27962\n");
    EXPECT_FALSE(fs::exists(home.folder() + "FizzbaneAddress.txt.tmp"));
    char out[AddressSize];
    LoadLastAddress(out, sizeof out);
    EXPECT_STREQ(out, "192.168.1.20:27962");
    EXPECT_EQ(Contents(prefs), before);
}

TEST(RememberedAddress, TheTemporaryFileOfAnInterruptedSaveIsRemovedOnLoading)
{
    TempDataHome home;
    SaveLastAddress("kept.example");
    const std::string temp = home.folder() + "FizzbaneAddress.txt.tmp";
    // Written after the save, which would otherwise deal with the temporary file itself. The
    // cut-off text differs from the saved address, so loading the wrong file would show.
    std::ofstream(temp) << "half.exa";
    char out[AddressSize];
    LoadLastAddress(out, sizeof out);
    EXPECT_STREQ(out, "kept.example");
    EXPECT_FALSE(fs::exists(temp));
}

TEST(RememberedAddress, AFailedSaveKeepsThePreviousAddress)
{
    TempDataHome home;
    // This save comes before the link below is made, because it has to succeed and leave an
    // address to keep.
    SaveLastAddress("kept.example");
    // The temporary file on a full disk: every write fails once it is flushed.
    fs::create_symlink("/dev/full", home.folder() + "FizzbaneAddress.txt.tmp");
    SaveLastAddress("lost.example");
    char out[AddressSize];
    LoadLastAddress(out, sizeof out);
    EXPECT_STREQ(out, "kept.example");
}

TEST(AddressText, HostAndPortAreReadOrTheTextIsRefused)
{
    struct Case {
        const char *text;
        bool ok;
        const char *host;
        uint16_t port;
        // Rows that leave this out offer the whole 64-byte buffer; the last three claim 8 bytes,
        // to test the limit with room to spare behind it.
        size_t hostSize = 64;
    } cases[] = {
        {"example.org", true, "example.org", 27960},
        {"192.168.1.20:27961", true, "192.168.1.20", 27961},
        {"h:1", true, "h", 1},
        {"h:65535", true, "h", 65535},
        {"h:0080", true, "h", 80},
        {"", false, "", 0},
        {":27960", false, "", 0},
        {"h:", false, "", 0},
        {"h:0", false, "", 0},
        {"h:65536", false, "", 0},
        {"h:123456", false, "", 0},
        {"h:12a", false, "", 0},
        {"h:-1", false, "", 0},
        {"h:+80", false, "", 0},
        {"abcdefg", true, "abcdefg", 27960, 8}, // fills an 8-byte host with its zero
        {"abcdefgh", false, "", 0, 8},          // one more does not fit
        {"abcdefgh:80", false, "", 0, 8},
    };
    for (const Case &c : cases) {
        // Neither "unset" nor 7 is expected by a row, so an accepted address that leaves an output
        // unwritten fails.
        char host[64] = "unset";
        uint16_t port = 7;
        bool ok = ParseAddress(c.text, host, c.hostSize, &port);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
        // A refusal promises nothing about the outputs, so the empty host and port 0 in those rows
        // are only fillers. A result that disagrees with the row has already been reported above.
        if (!ok || !c.ok) continue;
        EXPECT_STREQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

} // namespace
