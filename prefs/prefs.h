// prefs.h -- the settings and records kept between runs: the preferences file and its folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The switches, with their first-run values until LoadPreferences reads the file. The
// key bindings (video/keyboard.h) and the records (screens/records.h) are stored too.
extern bool musicOn;
extern bool soundOn;
extern bool fullscreen;
extern bool widescreen;
extern bool crispUpscaling;

// The folder SDL keeps for this program's files ("Fizzbane", no organisation), ending
// in a path separator; SDL creates it when missing. Null when SDL gives none or the
// name does not fit 1024 bytes. Each call asks SDL again and overwrites the text the
// previous call returned. Other files kept between runs belong beside the preferences.
const char *PreferencesFolder(void);
// The folder followed by name, into out. False when there is no folder or the whole
// path does not fit in size bytes: the caller then reads and writes nothing.
bool PreferencesPath(const char *name, char *out, size_t size);

// Start-up, after SDL_Init and before the window opens (the video switches shape it):
// every record of the file with a known key and the right length replaces its value.
// Without a folder or a file nothing changes; nor when the file is damaged past reading
// (not a regular file, or longer than any the game reads), which stays as it is until
// the next save.
void LoadPreferences(void);
// Shutdown, once the main loop has ended (never after FatalError): all eight records,
// written to a temporary file beside the old one and renamed over it only once the
// whole file is on disk, so a failed save leaves the previous file as it was.
void SavePreferences(void);

// Writes a file of the preferences folder whole: write fills a temporary file beside it
// (name followed by ".tmp"), which is renamed over the file only once every byte is on
// disk. False, with the previous file as it was, when anything fails. SavePreferences
// and the remembered address use it.
bool SaveFileBesidePreferences(const char *name, bool (*write)(FILE *file));

// The readers of the files kept beside the preferences (LoadPreferences, the remembered
// address, the router's choice), before reading: removes the temporary file an interrupted save of `name`
// left, then opens `name` when it is a regular file of at most `longest` bytes. Null
// when it is missing, anything but a regular file (a device, a pipe) or longer: the
// caller keeps its values.
FILE *OpenKeptFile(const char *name, uintmax_t longest);

// The file's records from an open stream and to one: LoadPreferences and
// SavePreferences use them, so do the tests and the fuzz target. Writing answers
// whether every byte was handed to the stream.
void ReadPreferences(FILE *file);
bool WritePreferences(FILE *file);
