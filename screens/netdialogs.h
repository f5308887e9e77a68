// netdialogs.h -- the two-player game's choice: the same keyboard, hosting an online game or joining one.
#pragma once
#include <cstdint>

#include "prefs/address.h"
#include "screens/dialogs.h"

// The results of these dialogs, apart from the host's follow-ups (3..7), which they
// must not trigger.
enum {
    ResultSameKeyboard = 22,
    ResultHostOnline = 23,
    ResultJoinOnline = 24,
    ResultOnlineGame = 25, // connected: the online game is to start
};

// TwoPlayerDialog (5): "Same keyboard", "Host an online game", "Join an online game"; the
// arrow keys (a pad's d-pad) light one and Return takes it, a click takes the one under
// the pointer, Escape goes back. HostDialog (6): the address and port to give the other
// player while the connection is awaited, or why hosting failed; Escape goes back.
// JoinDialog (7): the address entry, then the connection, with the reason when it
// fails (Return tries again); Escape goes back. Connected, they close with
// ResultOnlineGame. While hosting, the router is asked to forward the port
// (FizzbaneRouter.txt says which, or none); the box says how it went beside this
// machine's own addresses.
extern const DialogSteps twoPlayerDialogSteps, hostDialogSteps, joinDialogSteps;
// ResetDialogKinds, as any dialog opens: a button still down from the menu is no click.
void ResetNetDialogs(void);

// The main menu's "Two Player Game", over a level's play screen faded in: the choice
// and, for an online game, hosting or joining, then a fade out. Answers true once a game
// is set up and its first round started (the caller fades it in): the same keyboard's,
// or the online game once connected. False, with nothing left open, to go back to the
// menu (Escape, a failure given up, the window closed).
bool ChooseTwoPlayerGame(void);

// The parts of these dialogs, for the tests.

// The address in the join entry: loaded from the remembered file when the entry opens.
extern char joinAddress[AddressSize];
// The line the host and join dialogs show above the entry: a prompt, where they connect
// to, or why it failed.
const char *NetDialogMessage(void);
// The join entry as it opens, as ChooseTwoPlayerGame opens it.
void OpenJoinEntry(void);
// The host dialog's part about the router: a label or a whole sentence, and the
// router's external address and port once it has opened the port (else empty).
const char *HostRouterLabel(void);
const char *HostRouterAddress(void);
