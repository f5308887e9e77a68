// xdisplay.h -- the X server: whether it draws OpenGL on a graphics card (asked without loading OpenGL), and a lost connection to it.
#pragma once

// The window opening asks this before it tries OpenGL: 0 when the game's X server offers
// no direct rendering (Xvfb, most VNC and remote-desktop servers), where OpenGL can only
// draw in software; 1 when it offers some; -1 when the display is not X or cannot be asked.
int XServerDirectRendering(void);

// Start-up calls this once SDL's video runs. When the connection to the X server breaks
// (the server killed or crashed, the session ended, a remote line cut), Xlib calls lost
// with the display's name instead of its own handler, whose exit would run SDL's
// shutdown, which waits on the dead connection for ever. lost must not return: it ends
// the process itself, without the exit handlers. Does nothing without X.
void CatchLostDisplay(void (*lost)(const char *display));
