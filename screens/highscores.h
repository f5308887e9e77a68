// highscores.h -- the records at the end of a game, the best combo on offer, and the high-score screen.
#pragma once
#include <SDL.h>

#include "game/combo.h"

// The scoring, when a Keyboard player's pair has played out, with that player's
// record: a combo scoring more than the best combo and more than this run's pending
// one becomes the pending one (sound 15, centred). The end of the game records it.
void OfferComboRecord(const ComboRecord *candidate);

// The end of every game, with the losing or left player's score: FinishLadder, the
// losing sequence of the one- and two-player games, and the dialog host's "End Game".
// A one-player game against the computer that earned a table slot, or a pending combo
// that beats the best, asks for a name and records it; a closed window records nothing.
// Inside an online game's tick it does nothing (a name entry there would stall both
// machines); the combo stays pending for the check after that game.
void CheckHighScore(int32_t points);

// The main menu's "High Scores": the table over a random level's play-screen
// background, in the colours of a tint taken from it, revealed and hidden by Blinds;
// stays up until a key is held or the mouse button pressed (or the window closes).
// Backspace held as it opens resets the table and the best combo to their defaults.
// Ends with the frame dark (brightness 0).
void ShowHighScores(void);

// The main menu's "High Scores", after the table: the best combo played again by the
// scripted player on the board it was won on, under its title and holder line, then
// back to the main menu. Answers false when the stored record cannot be played (it is
// replaced by the default, and the menu opens again); otherwise the main loop runs the
// replay, already faded in.
bool ReplayBestCombo(void);
// The replay's script: a second's look, the drop, the chain played out, a second's
// look, then back to the menu.
void StartReplayScript(void);

// A transition over 32 bands of 15 rows: for each frame value h from 'from' to 'to'
// (one per raw tick, h advancing by one even after a late frame), each band of work
// is the source's band (band value 0), black (31 or more) or the source toward black
// between; band n's value is its order number plus h, at least 0, the order number
// being n when from < to, else 32 - n. Each frame is copied to the frame and shown.
// (31, -32) reveals source from the bottom band upwards; (-31, 32) darkens it away.
void Blinds(SDL_Surface *source, SDL_Surface *work, int from, int to);
