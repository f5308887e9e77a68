// online.cpp -- the two-player game over the network: the handshake, the main loop's lockstep step, pauses on both sides, and the end.
//
// Both machines play the ordinary two-player game from the same seed. Only the keys
// cross the network, one record a tick; a tick is stepped when both records are in,
// with the game clock set to that tick, so both machines compute the same boards.
// The shared random generator serves the screens too (dialogs, the menu), so the
// game's own state of it is kept apart and put in place only while a tick is stepped.
#include "screens/online.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "audio/sound.h"
#include "game/board.h"
#include "game/random.h"
#include "game/statemachine.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "net/lockstep.h"
#include "net/portmap.h"
#include "net/transport.h"
#include "opponent/character.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"
#include "video/present.h"
#include "video/surface.h"

bool onlineGameRunning;
OnlineFigures onlineFigures;

enum {
    WaitingNoticeMs = 500,   // a stall this long is shown
    MaxStepsPerPass = 2,     // a late frame steps one tick more, never a burst
    CatchUpTicks = 30,       // the most a stall leaves owed to the wall clock
    EndNoticeTicks = 300,    // the end message stays five seconds, or until a key
    CloseWaitMs = 300,       // how long the goodbye may take when leaving
    LongStallMs = 100,       // stalls longer than this are counted, and those over a frame
    FrameMs = 17,
    RoundTripFont = 258,
};

// The round trip, small and in white, under the middle column between the boards.
static const MRect roundTripRect = {392, 250, 408, 390};

static bool hostingGame;         // we host (left board); else we joined (right board)
static int localPlayer;          // our board: 0 host, 1 joiner
static uint32_t matchSeed;       // agreed in the handshake
static uint32_t gameSeed;        // the game's state of the shared generator between ticks
static int32_t nextStepRaw;      // raw tick at which the next tick is due
static bool stalled;             // a due tick waits for the other side's record
static uint32_t stallStartMs;    // ... since then
static uint32_t playStartMs;     // the first tick's time, for the pace
static bool noticeShown;         // the waiting notice is on the frame
static HandshakeState connectState; // while connecting: the handshake's last answer
static int16_t stepHeld[2][4];   // both players' held-key counters as the ticks saw them
static bool inStep;              // the game's own code runs, alike on both machines

static void SendToPeer(const uint8_t *data, size_t size, bool reliable)
{
    NetSend(data, size, reliable ? NetReliable : NetUnreliable);
}

// Everything that has arrived (a flood is read MaxEventsPerStep at a time), the pings,
// our records again if they wait for an acknowledgement, and the silence check; also
// run by every wait while a dialog holds the main loop, so the other side keeps
// hearing from us.
static void ServeOnline(void)
{
    uint8_t data[MaxMessageSize];
    size_t size;
    int peer;
    for (int k = 0; k < MaxEventsPerStep; k++) {
        NetEventKind event = NetService(0, data, sizeof data, &size, &peer);
        if (event == NetNothing) break;
        if (event == NetReceived) LockstepReceive(data, size, Milliseconds());
        if (event == NetDisconnected) LockstepEndWith(EndLost);
    }
    LockstepPoll(Milliseconds());
    LockstepFlush(Milliseconds());
    NetFlush();
}

// While the dialog waits for the other side, every wait moves the handshake on, so the
// round trips it measures are the network's and not the frames'.
static void ServeConnecting(void)
{
    if (connectState == HandshakeWaiting) connectState = HandshakeStep(0);
}

static bool StartConnecting(bool started)
{
    connectState = started ? HandshakeWaiting : HandshakeFailed;
    SetIdleHook(started ? ServeConnecting : nullptr);
    return started;
}

// The pair seed of a round start, alike on both machines: the tick is the lockstep's.
static uint32_t OnlineRoundSeed(void) { return matchSeed * 2654435761u + (uint32_t)GameTicks(); }

// Around the game's own code: its state of the shared generator in, the screens' out.
static void SwapGameSeed(void)
{
    uint32_t screens = sharedSeed;
    sharedSeed = gameSeed;
    gameSeed = screens;
    inStep = !inStep;
}

bool OnlineRepaintKeepsPreviews(void) { return onlineGameRunning && !inStep; }

bool OnlineTickRunning(void) { return onlineGameRunning && inStep; }

uint32_t OnlineGameHash(void) { return BoardsHash() ^ (inStep ? sharedSeed : gameSeed); }

bool HostOnlineGame(uint16_t port)
{
    Message offer = {};
    offer.seed = (uint32_t)time(nullptr) * 2654435761u ^ Milliseconds();
    offer.match = MatchTwoPlayer;
    hostingGame = true;
    return StartConnecting(HandshakeHost(port, offer, Milliseconds));
}

bool JoinOnlineGame(const char *name, uint16_t port)
{
    hostingGame = false;
    return StartConnecting(HandshakeJoin(name, port, Milliseconds));
}

// Hosting ends here or in FinishOnlineGame, however it ends: the router's mapping goes too.
void CancelOnlineGame(void)
{
    SetIdleHook(nullptr);
    NetClose(0);
    PortMapRelease();
}

void StartOnlineGame(int player, uint32_t seed, int32_t firstDelay, uint32_t firstTickInMs)
{
    localPlayer = player;
    matchSeed = gameSeed = seed;
    onlineFigures = {};
    memset(stepHeld, 0, sizeof stepHeld);
    LockstepBegin(player, MatchTwoPlayer, firstDelay, SendToPeer, Milliseconds());
    onlineGameRunning = true;
    SetIdleHook(ServeOnline);
    SetRoundSeedSource(OnlineRoundSeed);
    SetSteppedGameClock(0);
    // Both machines start from the middle handicap, whatever each played last.
    seeThroughDivisor[0] = seeThroughDivisor[1] = 90;
    SwapGameSeed();
    SetUpGame(Keyboard, Keyboard);
    StartRound(true);
    SwapGameSeed();
    nextStepRaw = RawTicks() + 1 + (int32_t)(firstTickInMs * 60 / 1000);
    stalled = noticeShown = false;
    playStartMs = Milliseconds();
}

HandshakeState OnlineConnectStep(void)
{
    ServeConnecting();
    HandshakeState state = connectState;
    if (state == HandshakeDone && handshakeWelcome.match != MatchTwoPlayer) {
        NetClose(CloseWaitMs);
        state = connectState = HandshakeFailed;
    }
    if (state != HandshakeWaiting) SetIdleHook(nullptr);
    return state;
}

void StartConnectedGame(void)
{
    // The joiner starts as the welcome reaches it, half a round trip after the host sent
    // it: the host's first tick waits as long, so neither waits for the other at the start.
    uint32_t halfTrip = hostingGame ? handshakeRoundTripMs / 2 : 0;
    StartOnlineGame(hostingGame ? 0 : 1, handshakeWelcome.seed, handshakeWelcome.delay, halfTrip);
}

uint8_t LocalKeyBits(void)
{
    static const uint8_t bits[4] = {KeyBitLeft, KeyBitRight, KeyBitDrop, KeyBitRotate};
    uint8_t keys = 0;
    for (int a = 0; a < 4; a++)
        if (heldFrames[0][a] || heldFrames[1][a]) keys |= bits[a];
    return keys;
}

void StepHeldCounters(int16_t counters[4], uint8_t keyBits)
{
    static const uint8_t bits[4] = {KeyBitLeft, KeyBitRight, KeyBitDrop, KeyBitRotate};
    for (int a = 0; a < 4; a++) counters[a] = (keyBits & bits[a]) ? (int16_t)(counters[a] + 1) : 0;
}

// A band across the middle of the frame, darkened, with the text in white lines of at
// most 600 pixels, broken between words.
static void DrawNotice(const char *text)
{
    const FontRecord *font = GetFont(250);
    MRect band = {200, 0, 280, 640};
    TintRect(FrameSurface, FrameSurface, &band, &band, 0, 0, 0, 200);
    char lines[3][WrappedLineSize];
    int used = WrapText(font, text, 600, lines, 3);
    SDLU_AcquireSurface(FrameSurface);
    for (int k = 0; k < used; k++) {
        MPoint pen = {(int16_t)(240 - 11 * used + 22 * k), (int16_t)((640 - TextWidth(font, lines[k])) / 2)};
        for (const char *c = lines[k]; *c; c++) DrawChar(font, (uint8_t)*c, &pen, 255, 255, 255, 1);
    }
    SDLU_ReleaseSurface(FrameSurface);
}

static void StallOver(void);

static void FinishOnlineGame(void)
{
    StallOver(); // a wait the game ended in counts too
    OnlineFigures &f = onlineFigures;
    f.delayLeast = lockstepDelayLeast, f.delayMost = lockstepDelayMost;
    f.roundTripMs = lockstepRoundTripMs, f.hashesCompared = lockstepHashesCompared;
    f.outOfStep = LockstepEnded() == EndOutOfStep;
    f.playedMs = Milliseconds() - playStartMs;
    // One line for whoever runs the game from a terminal: how the connection fared.
    fprintf(stderr,
            "Online game over: input delay %d to %d ticks, longest stall %u ms, %u stalls over a frame, %u over %d ms, "
            "round trip %u ms, %u hashes compared%s, %d ticks in %u ms\n",
            (int)f.delayLeast, (int)f.delayMost, f.longestStallMs, f.frameStalls, f.longStalls, (int)LongStallMs,
            f.roundTripMs,
            f.hashesCompared, f.outOfStep ? ", out of step" : "", (int)LockstepNextTick() - 1, f.playedMs);
    NetClose(CloseWaitMs);
    PortMapRelease();
    onlineGameRunning = false;
    SetIdleHook(nullptr);
    SetRoundSeedSource(nullptr);
    EndSteppedGameClock();
}

// The game ended for a reason the other side or the network gave: the message, held
// for five seconds or until a key or a click, then the main menu.
static void ShowEndAndLeave(const char *message)
{
    FinishOnlineGame();
    Music_Start(-1);
    DrawNotice(message);
    PresentFrame();
    WaitForInputRelease();
    int32_t start = RawTicks();
    while ((uint32_t)(RawTicks() - start) < EndNoticeTicks && !AnyKeyHeld() && !MouseButtonHeld()) {
        PresentFrame();
        IdleAndPump();
    }
    WaitForInputRelease();
    // The round ends inside the game's ticks could not ask for a name; a best combo won
    // in this game is recorded now that neither machine waits for the other.
    CheckHighScore(0);
    FadeOut();
    showMainMenu = true;
}

// One tick of the game, with both players' keys from their records.
static void StepTick(int32_t tick)
{
    for (int p = 0; p < 2; p++) {
        StepHeldCounters(stepHeld[p], LockstepRecord(p, tick).keys);
        memcpy(heldFrames[p], stepHeld[p], sizeof stepHeld[p]);
    }
    SetSteppedGameClock(tick);
    SwapGameSeed();
    UpdatePlayers();
    AnimateCharacter();
    SwapGameSeed();
    LockstepTickDone(tick, OnlineGameHash());
}

// Our keys of this pass go on the tick the input delay names, and on any tick before it
// that has none yet (the delay grew).
static void PutOurKeys(uint8_t keys)
{
    while (LockstepLocalUpTo() < LockstepNextTick() + LockstepDelay() && LockstepPutLocal({keys, 0, 0})) {
    }
}

// A frame in which a due tick could not be stepped; the other side's pause is no stall.
static void NoteStall(void)
{
    uint32_t now = Milliseconds();
    if (lockstepPeerPaused) {
        stalled = false;
    } else if (!stalled) {
        stalled = true;
        stallStartMs = now;
    }
    bool late = stalled && now - stallStartMs >= WaitingNoticeMs;
    if (noticeShown || (!late && !lockstepPeerPaused)) return;
    DrawNotice(lockstepPeerPaused ? "The other player has paused the game." : "Waiting for the other player...");
    noticeShown = true;
}

static void StallOver(void)
{
    if (stalled) {
        uint32_t length = Milliseconds() - stallStartMs;
        if (length > onlineFigures.longestStallMs) onlineFigures.longestStallMs = length;
        if (length > LongStallMs) onlineFigures.longStalls++;
        if (length > FrameMs) onlineFigures.frameStalls++;
    }
    stalled = false;
    if (noticeShown) needsFullRedraw = true; // the notice goes
    noticeShown = false;
}

// The round trip in milliseconds, drawn again every pass: a round start inside a tick
// repaints the screen under it, and the area is small.
static void ShowRoundTrip(void)
{
    if (needsFullRedraw) return; // the repaint comes first; drawn next pass
    char text[32];
    snprintf(text, sizeof text, "%u ms", (unsigned)lockstepRoundTripMs);
    SDL_Rect area;
    if (backgroundSurface) BlitToFrame(backgroundSurface, SDLRectFromMRect(&roundTripRect, &area), &area);
    const FontRecord *font = GetFont(RoundTripFont);
    MPoint pen = {roundTripRect.top, (int16_t)((roundTripRect.left + roundTripRect.right - TextWidth(font, text)) / 2)};
    SDLU_AcquireSurface(FrameSurface);
    DrawText(font, text, &pen, 255, 255, 255, 1);
    SDLU_ReleaseSurface(FrameSurface);
}

void OnlineGameStep(void)
{
    ServeOnline();
    if (LockstepEnded() != LockstepRunning) {
        ShowEndAndLeave(LockstepEndMessage(LockstepEnded()));
        return;
    }
    uint8_t keys = LocalKeyBits();
    PutOurKeys(keys);
    // Whole ticks at the wall clock's pace. What a short stall cost is made up one extra
    // tick a frame, so the game's time keeps up with the wall clock's; a long one is
    // forgiven beyond CatchUpTicks rather than raced through.
    if (RawTicks() - nextStepRaw > CatchUpTicks) nextStepRaw = RawTicks() - CatchUpTicks;
    bool due = RawTicks() - nextStepRaw >= 0;
    int steps = 0;
    while (steps < MaxStepsPerPass && RawTicks() - nextStepRaw >= 0 && !showMainMenu) {
        int32_t tick = LockstepNextTick();
        if (!LockstepReady(tick)) break;
        StepTick(tick);
        nextStepRaw++;
        steps++;
        PutOurKeys(keys);
    }
    // Their pause is told at once, whatever is left to step before it.
    if (lockstepPeerPaused) NoteStall();
    else if (steps > 0) StallOver();
    else if (due && !showMainMenu) NoteStall();
    ShowRoundTrip();
    LockstepFlush(Milliseconds());
    NetFlush();
}

void OnlinePauseBegins(void)
{
    if (!onlineGameRunning) return;
    StallOver(); // the time in the dialog is no stall
    LockstepSetPaused(true);
    NetFlush();
}

void OnlinePauseEnds(void)
{
    if (!onlineGameRunning) return;
    if (showMainMenu) {
        // "End Game": the other side is told and the connection closes.
        LockstepLeave(ReasonEnded);
        FinishOnlineGame();
        return;
    }
    LockstepSetPaused(false);
    NetFlush();
    // The time in the dialog is not owed to the game.
    nextStepRaw = RawTicks();
}

void QuitOnlineGame(void)
{
    if (!onlineGameRunning) return;
    LockstepLeave(ReasonQuit);
    FinishOnlineGame();
}
