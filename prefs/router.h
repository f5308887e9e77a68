// router.h -- whether, and which, home router the host asks to open its port: a small file of its own beside the preferences file.
#pragma once
#include <cstdio>

#include "net/portmap.h"

// FizzbaneRouter.txt, which the game reads and never writes, so the preferences file
// keeps its layout. Missing: any router found on the network. One word (a line end
// after it or not): "off", no router is asked; an "http://" URL, the UPnP router whose
// description is there; an IPv4 address, NAT-PMP at that gateway. Anything else, an
// empty file too, asks no router: a player who wrote the file wanted a change. Only a
// regular file is read: a pipe or a device there asks no router either.
// The host dialog reads it each time hosting starts.
PortMapRouter LoadRouterChoice(void);
// The choice the bytes of an open file make; LoadRouterChoice and the tests use it.
PortMapRouter ReadRouterChoice(FILE *file);
