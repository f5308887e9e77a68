// xdisplay.cpp -- whether an X server can draw OpenGL on a graphics card, asked without loading OpenGL.
#include "video/xdisplay.h"

#include <SDL.h>
#include <cstring>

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
#else
int XServerDirectRendering(void) { return -1; }
#endif
