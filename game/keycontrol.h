// keycontrol.h -- steering the falling pair from the held-key counters.
#pragma once

// The control step of a Keyboard player (and the handicap cursor's). A new press of
// left or right moves at once, a held key every 12 ticks; rotate and drop act on a
// new press only. In the one-player game both key sets steer the left board.
void KeyboardControl(int player);
