// router.cpp -- whether, and which, home router the host asks to open its port: a small file of its own beside the preferences file.
#include "prefs/router.h"

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "prefs/address.h"
#include "prefs/prefs.h"

static const char routerFileName[] = "FizzbaneRouter.txt";
// The longest file the game reads: the longest word and a Windows line end.
enum { PathSize = 1024, LongestFile = PortMapWhereSize - 1 + 2 };

PortMapRouter ReadRouterChoice(FILE *file)
{
    PortMapRouter choice = {PortMapNoRouter, ""};
    // One word on one line, as the remembered address is kept.
    char word[PortMapWhereSize];
    if (!ReadLastAddress(file, word, sizeof word)) return choice;
    in_addr gateway;
    if (strncmp(word, "http://", 7) == 0) choice.way = PortMapUpnpAt;
    else if (inet_pton(AF_INET, word, &gateway) == 1) choice.way = PortMapNatPmpAt;
    if (choice.way != PortMapNoRouter) memcpy(choice.where, word, strlen(word) + 1);
    return choice;
}

PortMapRouter LoadRouterChoice(void)
{
    PortMapRouter choice = {PortMapAnyRouter, ""};
    char path[PathSize];
    if (!PreferencesPath(routerFileName, path, sizeof path)) return choice;
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
        return choice;
    // Anything there that is not a file the game reads (a pipe, a device, far too long)
    // asks no router, as any other word does.
    choice.way = PortMapNoRouter;
    FILE *file = OpenKeptFile(routerFileName, LongestFile);
    if (!file) return choice;
    choice = ReadRouterChoice(file);
    fclose(file);
    return choice;
}
