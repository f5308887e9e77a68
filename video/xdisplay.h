// xdisplay.h -- whether an X server can draw OpenGL on a graphics card, asked without loading OpenGL.
#pragma once

// The window opening asks this before it tries OpenGL: 0 when the game's X server offers
// no direct rendering (Xvfb, most VNC and remote-desktop servers), where OpenGL can only
// draw in software; 1 when it offers some; -1 when the display is not X or cannot be asked.
int XServerDirectRendering(void);
