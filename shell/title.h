// title.h -- the title screen and the start-up loading sequence.
#pragma once

// Called once by the shell, after the window and FrameSurface exist: shows the title
// with its music as soon as the mixer and the fonts are ready, fades in, holds it for
// 2.5 s (a click shortens the hold, keys do not) while everything else loads, and fades
// out. The brightness stays 0 afterwards; the main menu fades itself in.
void RunTitleScreen(void);

// The loading sequence, in two parts: what the title needs (the mixer, the fonts), and
// the rest (the sound effects, every shared picture, surface, rectangle and table).
// RunTitleScreen calls them apart, the tests all at once. A shared picture smaller than
// its readers need ends the program through FatalError.
void LoadTitleNeeds(void);
void LoadTheRest(void);
void LoadEverything(void);

// Title picture 300 and the version line on FrameSurface; the line sits near the
// bottom of what is shown, 60 rows higher in widescreen.
void DrawTitle(void);

// Presents the title until 150 raw ticks have passed or the mouse button is held;
// `meanwhile` (may be null) runs first, within those ticks.
void HoldTitle(void (*meanwhile)(void));
