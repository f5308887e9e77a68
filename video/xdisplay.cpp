// xdisplay.cpp -- the X server: whether it draws OpenGL on a graphics card (asked without loading OpenGL), and a lost connection to it.
#include "video/xdisplay.h"

#include <SDL.h>
#include <csignal>
#include <cstring>
#include <unistd.h>

#ifdef FIZZ_X11
#include <X11/Xlib.h>

int XServerDirectRendering(void)
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return -1;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return -1;
    // Mesa draws on a graphics card through DRI3 or DRI2; NVIDIA's own driver brings NV-GLX.
    static const char *const extensions[] = {"DRI3", "DRI2", "NV-GLX"};
    int found = 0;
    for (const char *name : extensions) {
        int opcode, firstEvent, firstError;
        if (XQueryExtension(display, name, &opcode, &firstEvent, &firstError)) found = 1;
    }
    XCloseDisplay(display);
    return found;
}

static void (*displayLost)(const char *display); // the shell's end, run on a broken connection

// Xlib's I/O error handler: nothing more can be asked of this display, so nothing here
// touches it; its name is only read from the record.
static int OnIOError(Display *display)
{
    displayLost(DisplayString(display));
    _exit(1); // displayLost never returns; should it, no exit handler may run either
}

void CatchLostDisplay(void (*lost)(const char *display))
{
    displayLost = lost;
    XSetIOErrorHandler(OnIOError);
    // A write to a connection the server has closed would raise SIGPIPE, which ends the
    // process on the spot, unsaved and silent; ignored, the write fails and Xlib calls
    // the handler.
    signal(SIGPIPE, SIG_IGN);
}
#else
int XServerDirectRendering(void) { return -1; }
void CatchLostDisplay(void (*)(const char *)) {}
#endif
