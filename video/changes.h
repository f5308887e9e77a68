// changes.h -- which parts of the frame changed since it was last shown.
#pragma once
#include <SDL.h>

// The most rectangles CollectFrameChanges reports; more changes come as fewer, larger ones.
enum { MaxFrameChanges = 64 };

// PresentFrame, once per frame: compares the rows and columns of `area` of the 640x480
// 32-bit frame with the copy kept when it was last shown, updates the copy, and writes
// rectangles covering every changed pixel (in frame pixels). Returns their number, 0
// when nothing changed. After ForgetShownFrame it reports the whole area.
int CollectFrameChanges(const SDL_Surface *frame, const SDL_Rect &area, SDL_Rect *changes);
// A screen that knows where it drew, just before its PresentFrame: the next collection
// (that one only) compares only these areas; more than MaxFrameLimits of them compare
// everything. A change elsewhere waits for a later collection that looks there. Ignored
// after ForgetShownFrame.
enum { MaxFrameLimits = 4 };
void LimitNextFrameChanges(const SDL_Rect *areas, int count);
// The same, for a screen that drew every pixel of these areas anew (a dialog's box, whose
// colours drift): the next collection reports them whole, without comparing them first.
void TakeNextFrameChangesWhole(const SDL_Rect *areas, int count);
// Whatever is on screen can no longer be trusted (exposed, resized, another layout or
// brightness): the next collection reports everything.
void ForgetShownFrame(void);
