// netdialogs.cpp -- the two-player game's choice: the same keyboard, hosting an online game or joining one.
#include "screens/netdialogs.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "game/board.h"
#include "graphics/font.h"
#include "net/portmap.h"
#include "net/transport.h"
#include "prefs/router.h"
#include "screens/dialog.h"
#include "screens/match.h"
#include "screens/online.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/present.h"

enum {
    TextFont = 250,
    EntryFont = 251,
    MarkAction = 3,
    HostPortTries = 10, // a busy default port: the next ones, up to 27969
    MessageWidth = 440, // inside the box, clear of its edges
    EntryLeft = 145,
    EntryRight = 474,
};

char joinAddress[AddressSize];

// The choice dialog.
static bool choiceLatch;        // a click was acted upon and the button is still down

// Hosting and joining: what the dialog shows and does each frame.
enum NetStage { NetEditing, NetConnecting, NetFailed };
static NetStage netStage;
static char netMessage[200];    // above the entry: a prompt, where to, or the failure
static char hostAddresses[128]; // this machine's addresses, for a player on the same network
static char routerLabel[160];   // the router's part: above its address, or the whole of it
static char routerAddress[32];  // the router's external address and port, once it opened one

static const DialogItem choiceItems[3] = {
    {ResultSameKeyboard, {240, 200, 260, 440}},
    {ResultHostOnline, {270, 200, 290, 440}},
    {ResultJoinOnline, {300, 200, 320, 440}},
};
static const char *const choiceNames[3] = {"Same keyboard", "Host an online game",
                                           "Join an online game"};

static void Click(void) { SoundEffects_PlayCentred(SndClick); }

static MPoint Pen(int v, int h) { return {(int16_t)v, (int16_t)h}; }

void ResetNetDialogs(void)
{
    // The click that chose the menu entry may still be down as the box opens.
    choiceLatch = true;
}

const char *NetDialogMessage(void) { return netMessage; }

// ================================================================ TwoPlayerDialog (5)

// The arrow keys light a way to play and Return takes it; a click takes the one under the
// pointer. The result is the glowing item, which the drawing shows bright.
static bool TwoPlayerInput(int32_t *result, char, int32_t key)
{
    if (key == SDLK_ESCAPE) {
        *result = ResultEscape;
        Click();
        return true;
    }
    int32_t chosen = NavigateDialogItems(choiceItems, 3, key, result);
    if (chosen == ResultNone) {
        int32_t pointed = DialogItemUnderPointer(choiceItems, 3);
        if (!DialogLatchedClick(&choiceLatch) || pointed == ResultNone) return false;
        chosen = pointed;
    }
    *result = chosen;
    Click();
    return true;
}

static void TwoPlayerDraw(int32_t result, int32_t contentTicks)
{
    for (int i = 0; i < 3; i++) {
        const DialogItem &item = choiceItems[i];
        DrawDialogItem(MarkAction, choiceNames[i], Pen(item.rect.top, item.rect.left),
                       DialogTextAngle(i, contentTicks), item.id == result);
    }
    DrawDialogCentred("The arrows and Return choose, Escape goes back", 335,
                      DialogTextAngle(3, contentTicks), TextRainbow);
}

const DialogSteps twoPlayerDialogSteps = {TwoPlayerInput, TwoPlayerDraw};

// ---------------------------------------------------------------- connecting

static void Fail(const char *why)
{
    snprintf(netMessage, sizeof netMessage, "%s", why);
    netStage = NetFailed;
}

// Once a frame while connecting; true once both sides agree on the game.
static bool ConnectStep(void)
{
    HandshakeState state = OnlineConnectStep();
    if (state == HandshakeFailed) {
        const char *why = HandshakeError();
        Fail(why[0] ? why : "The other side offered a game of another kind.");
        SoundEffects_PlayCentred(SndNotice);
    }
    return state == HandshakeDone;
}

// Escape: whatever was open closes, and the menu comes back.
static bool GoBack(int32_t *result)
{
    if (netStage == NetConnecting) CancelOnlineGame();
    netStage = NetEditing;
    *result = ResultEscape;
    Click();
    return true;
}

// The message above the entry, in up to three lines ending on row 260.
static void DrawMessage(int32_t contentTicks, int style)
{
    char lines[3][WrappedLineSize];
    int count = WrapText(GetFont(TextFont), netMessage, MessageWidth, lines, 3);
    for (int k = 0; k < count; k++)
        DrawDialogCentred(lines[k], 260 - 19 * (count - 1 - k), DialogTextAngle(k, contentTicks),
                          style);
}

// ================================================================ HostDialog (6)

static const char localLabel[] = "On this network: ";

// "a:port", and " or b:port" for each further address that fits the line after its label.
static void FormatHostAddresses(void)
{
    char found[4][16];
    int count = NetLocalAddresses(found, 4);
    unsigned port = NetLocalPort();
    int room = MessageWidth - TextWidth(GetFont(TextFont), localLabel);
    if (count == 0) {
        snprintf(hostAddresses, sizeof hostAddresses, "port %u", port);
        return;
    }
    snprintf(hostAddresses, sizeof hostAddresses, "%s:%u", found[0], port);
    for (int k = 1; k < count; k++) {
        char longer[sizeof hostAddresses + 32];
        snprintf(longer, sizeof longer, "%s or %s:%u", hostAddresses, found[k], port);
        if (strlen(longer) >= sizeof hostAddresses) break;
        if (TextWidth(GetFont(TextFont), longer) > room) break;
        memcpy(hostAddresses, longer, strlen(longer) + 1);
    }
}

// What the dialog says of the router: still asking, the address it opened for a player
// on the internet, or that the player must open the port by hand.
static void NoteRouter(PortMapState state)
{
    unsigned port = NetLocalPort();
    routerAddress[0] = 0;
    if (state == PortMapAsking)
        snprintf(routerLabel, sizeof routerLabel, "Asking the router to open UDP port %u...", port);
    if (state == PortMapOpen) {
        snprintf(routerLabel, sizeof routerLabel, "For a player on the internet:");
        snprintf(routerAddress, sizeof routerAddress, "%s:%u", PortMapExternalAddress(),
                 (unsigned)PortMapExternalPort());
    }
    if (state == PortMapFailed)
        snprintf(routerLabel, sizeof routerLabel,
                 "The router did not open the port: forward UDP port %u to this machine", port);
    if (state == PortMapNotAsked)
        snprintf(routerLabel, sizeof routerLabel,
                 "The router was not asked: forward UDP port %u to this machine", port);
}

const char *HostRouterLabel(void) { return routerLabel; }
const char *HostRouterAddress(void) { return routerAddress; }

// Listens on the default port, or the next free one when another program holds it, and
// asks the router to forward that port.
static void StartHosting(void)
{
    bool open = false;
    for (int k = 0; k < HostPortTries && !open; k++)
        open = HostOnlineGame((uint16_t)(DefaultOnlinePort + k));
    if (!open) {
        Fail(HandshakeError());
        return;
    }
    FormatHostAddresses();
    PortMapStart(NetLocalPort(), LoadRouterChoice(), Milliseconds());
    NoteRouter(PortMapStep(Milliseconds()));
    netStage = NetConnecting;
}

static bool HostInput(int32_t *result, char, int32_t key)
{
    bool failedAndDone = netStage == NetFailed && (key == SDLK_RETURN || key == SDLK_KP_ENTER);
    if (key == SDLK_ESCAPE || failedAndDone) return GoBack(result);
    if (netStage != NetConnecting) return false;
    NoteRouter(PortMapStep(Milliseconds()));
    if (!ConnectStep()) return false;
    *result = ResultOnlineGame;
    return true;
}

// The router's part on rows 260 and 279, then this machine's addresses on row 298.
static void DrawHostAddresses(int32_t contentTicks)
{
    if (routerAddress[0]) {
        DrawDialogCentred(routerLabel, 260, DialogTextAngle(1, contentTicks), TextRainbow);
        DrawDialogCentred(routerAddress, 279, 0, TextWhite);
    } else {
        char lines[2][WrappedLineSize];
        int count = WrapText(GetFont(TextFont), routerLabel, MessageWidth, lines, 2);
        for (int k = 0; k < count; k++)
            DrawDialogCentred(lines[k], 260 + 19 * k, DialogTextAngle(1 + k, contentTicks), TextRainbow);
    }
    const FontRecord *font = GetFont(TextFont);
    int width = TextWidth(font, localLabel) + TextWidth(font, hostAddresses);
    MPoint pen = Pen(298, (640 - width) / 2);
    pen = DrawDialogText(TextFont, localLabel, pen, DialogTextAngle(2, contentTicks), TextRainbow);
    DrawDialogText(TextFont, hostAddresses, pen, 0, TextWhite);
}

static void HostDraw(int32_t, int32_t contentTicks)
{
    if (netStage == NetFailed) {
        DrawMessage(contentTicks, TextBrightRainbow);
        DrawDialogCentred("Escape goes back to the menu", 335, DialogTextAngle(3, contentTicks),
                          TextRainbow);
        return;
    }
    DrawDialogCentred("Hosting an online game", 241, DialogTextAngle(0, contentTicks),
                      TextBrightRainbow);
    DrawHostAddresses(contentTicks);
    DrawDialogCentred("Waiting for the other player...", 316, DialogTextAngle(2, contentTicks),
                      TextRainbow);
    DrawDialogCentred("Escape cancels", 334, DialogTextAngle(3, contentTicks), TextRainbow);
}

const DialogSteps hostDialogSteps = {HostInput, HostDraw};

// ================================================================ JoinDialog (7)

static bool AddressCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr(".-_:", c) != nullptr;
}

void OpenJoinEntry(void)
{
    LoadLastAddress(joinAddress, sizeof joinAddress);
    snprintf(netMessage, sizeof netMessage, "Type the host's address and press return:");
    netStage = NetEditing;
}

static void StartJoining(void)
{
    char host[AddressSize];
    uint16_t port;
    if (!ParseAddress(joinAddress, host, sizeof host, &port)) {
        Fail("Type the host's name or address, with :port after it when the port is not 27960.");
        Click();
        return;
    }
    SaveLastAddress(joinAddress);
    if (!JoinOnlineGame(host, port)) {
        Fail(HandshakeError());
        SoundEffects_PlayCentred(SndNotice);
        return;
    }
    snprintf(netMessage, sizeof netMessage, "Connecting to %s:%u...", host, (unsigned)port);
    netStage = NetConnecting;
    SoundEffects_PlayCentred(SndGroupPop);
}

static bool JoinInput(int32_t *result, char typed, int32_t key)
{
    if (key == SDLK_ESCAPE) return GoBack(result);
    if (netStage == NetConnecting) {
        if (!ConnectStep()) return false;
        *result = ResultOnlineGame;
        return true;
    }
    // A character typed just before Return arrives in the same frame, and belongs to the address.
    if (EditTypedText(joinAddress, sizeof joinAddress, typed, key, AddressCharacter) &&
        netStage == NetFailed) {
        snprintf(netMessage, sizeof netMessage, "Type the host's address and press return:");
        netStage = NetEditing;
    }
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) StartJoining();
    return false;
}

// The address in white from column 145; one too wide for the line shows its end, where
// the typing goes on. Returns the pen after it.
static MPoint DrawAddress(void)
{
    const FontRecord *font = GetFont(EntryFont);
    const char *shown = joinAddress;
    while (*shown && EntryLeft + TextWidth(font, shown) > EntryRight) shown++;
    MPoint pen = Pen(294, EntryLeft);
    DrawText(font, shown, &pen, 255, 255, 255, 1);
    return pen;
}

static void JoinDraw(int32_t, int32_t contentTicks)
{
    if (netStage == NetEditing)
        DrawDialogCentred("Join an online game", 241, DialogTextAngle(0, contentTicks),
                          TextBrightRainbow);
    DrawMessage(contentTicks, TextBrightRainbow);
    DrawEntryLine();
    MPoint end = DrawAddress();
    if (netStage != NetConnecting) DrawEntryCaret(end);
    const char *hint = netStage == NetFailed     ? "Return tries again, Escape goes back"
                       : netStage == NetEditing ? "Escape goes back to the menu"
                                                 : "Escape cancels";
    DrawDialogCentred(hint, 335, DialogTextAngle(3, contentTicks), TextRainbow);
}

const DialogSteps joinDialogSteps = {JoinInput, JoinDraw};

// ---------------------------------------------------------------- the whole choice

static bool HostGame(void)
{
    StartHosting();
    RunDialog(HostDialog);
    return dialogResult == ResultOnlineGame;
}

static bool JoinGame(void)
{
    OpenJoinEntry();
    RunDialog(JoinDialog);
    return dialogResult == ResultOnlineGame;
}

bool ChooseTwoPlayerGame(void)
{
    RunDialog(TwoPlayerDialog);
    int32_t choice = dialogResult;
    bool connected = false;
    if (!quitRequested && choice == ResultHostOnline) connected = HostGame();
    if (!quitRequested && choice == ResultJoinOnline) connected = JoinGame();
    // Closed, failed, or the window closed the moment it connected: nothing stays open.
    if (!connected || quitRequested) CancelOnlineGame();
    bool starts = !quitRequested && (choice == ResultSameKeyboard || connected);
    if (starts) SoundEffects_PlayCentred(SndGameStart);
    FadeOut();
    if (!starts) return false;
    if (connected) {
        StartConnectedGame();
    } else {
        SetUpGame(Keyboard, Keyboard);
        StartRound(true);
    }
    return true;
}
