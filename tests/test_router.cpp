// test_router.cpp -- the player's choice of router for hosting, read from its file beside the preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "prefs/router.h"
#include "support.h"

namespace {

TEST(RouterChoice, TheFileTurnsTheRouterOffOrNamesOne)
{
    struct Case {
        const char *name;
        bool present;
        std::string bytes;
        PortMapWay way;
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
        TempDataHome home;
        std::filesystem::create_directories(home.folder());
        if (c.present)
            std::ofstream(home.folder() + "FizzbaneRouter.txt", std::ios::binary) << c.bytes;
        PortMapRouter choice = LoadRouterChoice();
        EXPECT_EQ(choice.way, c.way) << c.name;
        EXPECT_EQ(std::string(choice.where), c.where) << c.name;
    }
}

} // namespace
