// dialogs.h -- the five dialog kinds: pause with its switches, name entry, the continue offer, key bindings, video settings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "video/surface.h"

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
// The host once the whole box is on the screen: clicks made while it opened count for
// nothing.
void IgnoreEarlierClicks(void);

// The parts of the dialogs, used by their steps and the tests.

// The continue countdown's digit colour (0xRRGGBB) at a content tick: every second it
// flashes from white to its own colour, green for 9 through yellow to red for 0.
uint32_t CountdownColour(int32_t contentTicks);
// The binding selected for change in the controls dialog, 0..7, or -1.
int SelectedBinding(void);

// Shared by the kinds here and those of the online game (netdialogs.cpp).

// An item a click or the pointer picks: its result and where it lies.
struct DialogItem {
    int32_t id;
    MRect rect;
};
// The id of the first item whose rectangle holds the pointer, or ResultNone.
int32_t DialogItemUnderPointer(const DialogItem *items, int count);
// Once a frame in an input step: the arrow keys (a pad's d-pad, through the host) light
// the neighbouring item until the pointer moves; *shown is then the glowing item (lit,
// else under the pointer, else ResultNone). Answers the lit item's id when key is Return
// or keypad Enter (a pad's A) and a key or a pad lit it, else ResultNone: the pointer's
// glow is chosen only by a click.
int32_t NavigateDialogItems(const DialogItem *items, int count, int32_t key, int32_t *shown);
// True once per press of the button: the latch holds until the button is let go.
bool DialogLatchedClick(bool *latch);
// The angle of text i's colours: each text a little further round, all turning with time.
float DialogTextAngle(int i, int32_t contentTicks);
// A switch or an action: its mark glyph (1 on, 2 off, 3 action), a space, then its name,
// bright while pointed at.
void DrawDialogItem(int mark, const char *name, MPoint pen, float angle, bool pointed);
// A text of font 250 centred on the screen's width at row v.
void DrawDialogCentred(const char *text, int v, float angle, int style);
// The text entries, once a frame: a typed character that the entry font (251) has a
// glyph for, and that allowed accepts (null: any), goes on the end while the buffer of
// size bytes keeps its zero; then Backspace takes the last character. Answers whether
// the text changed.
bool EditTypedText(char *buffer, size_t size, char typed, int32_t key, bool (*allowed)(char));
// The entry's dotted line at row 320, and its blinking caret at pen.
void DrawEntryLine(void);
void DrawEntryCaret(MPoint pen);
