// prefs.cpp -- the settings kept between runs and their values before the file is read.
#include "prefs/prefs.h"

bool musicOn = true;
bool soundOn = true;
bool fullscreen = true;
bool widescreen = true;
bool crispUpscaling = false;
