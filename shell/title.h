// title.h -- the title screen and the start-up loading sequence.
#pragma once

// Called once by the shell, after the window and FrameSurface exist: loads everything
// behind a black screen, then shows the title with its music, fades in, holds it for
// 2.5 s (a click shortens the hold, keys do not), and fades out. The brightness stays
// 0 afterwards; the main menu fades itself in.
void RunTitleScreen(void);

// The loading sequence, called only by RunTitleScreen (and the tests): the mixer and
// the sound effects, every shared picture, surface, font, rectangle and table. A shared
// picture smaller than its readers need ends the program through FatalError.
void LoadEverything(void);

// Title picture 300 and the version line on FrameSurface; the line sits near the
// bottom of what is shown, 60 rows higher in widescreen.
void DrawTitle(void);

// Presents the title until 150 raw ticks have passed or the mouse button is held.
void HoldTitle(void);
