// prefs.h -- the settings kept between runs and their values before the file is read.
#pragma once

extern bool musicOn;
extern bool soundOn;
extern bool fullscreen;
extern bool widescreen;
extern bool crispUpscaling;
