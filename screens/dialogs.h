// dialogs.h -- the five dialog kinds: pause with its switches, name entry, the continue offer, key bindings, video settings.
#pragma once
#include <cstdint>

// The name being typed in the name entry. Never cleared, so the next entry starts
// with the name typed last; always zero-terminated within its 256 bytes.
extern char nameBuffer[256];
// Set by the high-score check before a name entry: the title line and the line below
// the name. Either may be null.
extern const char *dialogTitle, *dialogSubtext;

// What a kind supplies to the host, run once per frame.
struct DialogSteps {
    // Only while the box stands open. result is dialogResult, to read and set; typed is
    // this frame's typed character and key its key press (0 when the queue had none).
    // Returns true to close the dialog.
    bool (*input)(int32_t *result, char typed, int32_t key);
    // Draws the kind's texts on the current surface (the dialog surface); contentTicks
    // counts from the moment the box finished opening.
    void (*draw)(int32_t result, int32_t contentTicks);
};
const DialogSteps &DialogStepsOf(int kind);

// The host when any dialog opens: no binding selected for change, the continue
// countdown at its start.
void ResetDialogKinds(void);

// The parts of the dialogs, used by their steps and the tests.

// The continue countdown's digit colour (0xRRGGBB) at a content tick: every second it
// flashes from white to its own colour, green for 9 through yellow to red for 0.
uint32_t CountdownColour(int32_t contentTicks);
// The binding selected for change in the controls dialog, 0..7, or -1.
int SelectedBinding(void);
