// test_router.cpp -- the player's choice of router for hosting, read from its file beside the preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "prefs/router.h"
#include "support.h"

namespace {

// A missing file and an unusable one mean different things. Without a file the search may use any
// router, but a file that is empty or can't be understood turns the router off, as the word off
// does. In those cases no address may be left in the result.
TEST(RouterChoice, TheFileTurnsTheRouterOffOrNamesOne)
{
    struct Case {
        const char *name;
        bool present;
        std::string bytes;
        PortMapWay way;
        // What the choice must hold afterwards: the address without its line end, or an empty
        // string when no router is named. The too-long URL has PortMapWhereSize letters after its
        // prefix and must be refused whole, not cut short.
        std::string where;
    } cases[] = {
        {"missing", false, "", PortMapAnyRouter, ""},
        {"off", true, "off\n", PortMapNoRouter, ""},
        {"a UPnP router's description", true, "http://192.168.1.1:5000/rootDesc.xml\n",
         PortMapUpnpAt, "http://192.168.1.1:5000/rootDesc.xml"},
        {"a NAT-PMP gateway", true, "192.168.1.1", PortMapNatPmpAt, "192.168.1.1"},
        {"a Windows line end", true, "10.0.0.138\r\n", PortMapNatPmpAt, "10.0.0.138"},
        {"empty", true, "", PortMapNoRouter, ""},
        {"a word of its own", true, "please\n", PortMapNoRouter, ""},
        {"an address that is not one", true, "192.168.1.300\n", PortMapNoRouter, ""},
        {"a URL of another scheme", true, "https://192.168.1.1/desc.xml\n", PortMapNoRouter, ""},
        {"two words", true, "off now\n", PortMapNoRouter, ""},
        {"a second line", true, "192.168.1.1\nmore\n", PortMapNoRouter, ""},
        {"a URL too long to keep", true, "http://" + std::string(PortMapWhereSize, 'a') + "\n",
         PortMapNoRouter, ""},
    };
    for (const Case &c : cases) {
        // A new data folder for each case keeps the file of the previous one from being read,
        // which matters most for a case that writes none.
        TempDataHome home;
        std::filesystem::create_directories(home.folder());
        // Binary mode writes the bytes as listed, so the carriage return of the Windows case and
        // the missing line end of others reach the reader unchanged.
        if (c.present)
            std::ofstream(home.folder() + "FizzbaneRouter.txt", std::ios::binary) << c.bytes;
        PortMapRouter choice = LoadRouterChoice();
        EXPECT_EQ(choice.way, c.way) << c.name;
        EXPECT_EQ(std::string(choice.where), c.where) << c.name;
    }
}

// A pipe without a writer would hold the host dialog for ever in opening, so each load
// runs in a child that an alarm ends: what is there but not a regular file asks no router.
TEST(RouterChoice, OnlyARegularFileIsRead)
{
    struct Case {
        const char *name;
        // Creates the odd file at the given path. The lambdas capture nothing and so convert to
        // this plain function pointer.
        void (*make)(const std::string &file);
    } cases[] = {
        {"a named pipe without a writer",
         [](const std::string &f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string &f) { std::filesystem::create_symlink("/dev/zero", f); }},
        {"a folder", [](const std::string &f) { std::filesystem::create_directory(f); }},
    };
    for (const Case &c : cases) {
        TempDataHome home;
        std::filesystem::create_directories(home.folder());
        c.make(home.folder() + "FizzbaneRouter.txt");
        // The child reports the result through its exit code. If the load hangs, the alarm signal
        // kills the child, and that is not an exit with code 0, so the case fails after 20 seconds
        // instead of blocking the test run.
        EXPECT_EXIT(
            {
                alarm(20);
                exit(LoadRouterChoice().way == PortMapNoRouter ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.name;
    }
}

} // namespace
