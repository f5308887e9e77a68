// router.cpp -- whether, and which, home router the host asks to open its port: a small file of its own beside the preferences file.
#include "prefs/router.h"

#include <arpa/inet.h>
#include <cstring>

#include "prefs/address.h"
#include "prefs/prefs.h"

static const char routerFileName[] = "FizzbaneRouter.txt";
enum { PathSize = 1024 };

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
    FILE *file = fopen(path, "rb");
    if (!file) return choice;
    choice = ReadRouterChoice(file);
    fclose(file);
    return choice;
}
