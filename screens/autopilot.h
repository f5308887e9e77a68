// autopilot.h -- the scripted player: a list of commands that deals, steers and drops the left board's pairs.
#pragma once
#include <cstdint>

// What one step of a script does; the tutorial and the best-combo replay are written
// in these.
enum ScriptCode : int32_t {
    Say = 0,            // text: show the speech bubble
    Wait = 1,           // first: ticks
    Deal = 2,           // first, second: pivot and satellite slot of colourOrder (9, 8: the bomb)
    Move = 3,           // first: target column
    Rotate = 4,         //
    AwaitPlaced = 5,    // until the pair is no longer falling
    Drop = 6,           // fast drop, then as AwaitPlaced
    GiveSeeThrough = 7, // first: count
    EndScript = 8,      // fade out and back to the main menu; the script stays here
    AwaitReady = 9,     // until the player is Ready
};

struct ScriptCommand {
    int32_t command; // ScriptCode
    int32_t first, second;
    const char *text; // Say only
};

// StartTutorial and StartReplayScript: the script runs from its first command, with
// no wait running. The script must end with EndScript.
void StartScript(const ScriptCommand *first);
// The control step of an Autopilot player: the state machine calls it wherever it
// would run a control step, and in Ready. At most one command finishes per call.
void ScriptedPlayerStep(int player);
// The command the script is on; null before any script has started.
const ScriptCommand *CurrentScriptCommand(void);
