// onlineplay.cpp -- the game's own online code without a window, for the online measurements: hosts or joins, plays with keys pressed at random, and reports how the connection fared.
//
//     onlineplay --host PORT TICKS SEED        (PORT 0: any free port, printed)
//     onlineplay --join HOST:PORT TICKS SEED
//
// Run from the build folder (FizzbaneResources). SDL's dummy video and audio drivers:
// the main loop, the handshake, the lockstep and the screen's drawing are the game's,
// paced by the wall clock as in the game. Each side presses its own keys at random (from
// SEED) and stops after TICKS ticks (rounded up to a whole number of hash checks); the
// game's own line "Online game over: ..." on standard error has the figures, and
// "handshake: ..." the host's measurement.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/handshake.h"
#include "net/lockstep.h"
#include "net/transport.h"
#include "screens/online.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "shell/title.h"
#include "video/keyboard.h"
#include "video/present.h"

enum { ConnectLimitMs = 30000, LeavingLimitMs = 10000 };

static uint8_t keyState[SDL_NUM_SCANCODES]; // what the random player holds
static int holdFrames;                      // frames left of the current press
static uint32_t randomState;

static uint32_t NextRandom(void)
{
    randomState = randomState * 1103515245u + 12345u;
    return randomState >> 8;
}

// Now and then one of the left key set's keys (which steer our board online) for a
// few frames, as a player taps and holds.
static void PressKeysAtRandom(void)
{
    static const SDL_Scancode keys[4] = {SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_S, SDL_SCANCODE_X};
    if (holdFrames > 0 && --holdFrames > 0) return;
    for (SDL_Scancode k : keys) keyState[k] = 0;
    if (NextRandom() % 4 != 0) return;
    keyState[keys[NextRandom() % 4]] = 1;
    holdFrames = 1 + (int)(NextRandom() % 12);
}

static bool Connect(bool hosting, const char *where)
{
    bool started;
    if (hosting) {
        started = HostOnlineGame((uint16_t)atoi(where));
        printf("hosting on port %u\n", (unsigned)NetLocalPort());
    } else {
        char name[64];
        unsigned port = 0;
        started = sscanf(where, "%63[^:]:%u", name, &port) == 2 && JoinOnlineGame(name, (uint16_t)port);
    }
    fflush(stdout);
    uint32_t start = Milliseconds();
    HandshakeState state = started ? HandshakeWaiting : HandshakeFailed;
    while (state == HandshakeWaiting && Milliseconds() - start < ConnectLimitMs) {
        state = OnlineConnectStep();
        IdleAndPump();
    }
    if (state != HandshakeDone) {
        fprintf(stderr, "onlineplay: %s\n", state == HandshakeFailed ? HandshakeError() : "nobody came");
        CancelOnlineGame();
        return false;
    }
    if (hosting)
        fprintf(stderr, "handshake: round trip %u ms, spread %u ms, %u pings back, input delay %u ticks\n",
                handshakeRoundTripMs, handshakeSpreadMs, handshakeSamples, (unsigned)handshakeWelcome.delay);
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 5 || (strcmp(argv[1], "--host") != 0 && strcmp(argv[1], "--join") != 0)) {
        fprintf(stderr, "usage: onlineplay --host PORT TICKS SEED | --join HOST:PORT TICKS SEED\n");
        return 2;
    }
    bool hosting = argv[1][2] == 'h';
    int32_t ticks = (atoi(argv[3]) + HashInterval - 1) / HashInterval * HashInterval;
    randomState = (uint32_t)strtoul(argv[4], nullptr, 10) * 2654435761u + (hosting ? 1 : 2);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    InitVideoLayer();
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", "FizzbaneResources/");
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    LoadEverything();
    SetKeyboardStateForTest(keyState, SDL_NUM_SCANCODES);
    showMainMenu = false;
    if (!Connect(hosting, argv[2])) return 1;
    StartConnectedGame();
    uint32_t start = Milliseconds();
    while (onlineGameRunning && LockstepNextTick() <= ticks && LockstepEnded() == LockstepRunning) {
        PressKeysAtRandom();
        MainLoopPass();
    }
    // The game's waits read the network, so the host's goodbye may reach the joiner in the
    // wait after its last tick (the host has its last hash by then): whole all the same.
    LockstepEnd end = LockstepEnded();
    bool whole = onlineGameRunning && LockstepNextTick() > ticks &&
                 (end == LockstepRunning || (!hosting && end == EndPeerQuit));
    int32_t stepped = LockstepNextTick() - 1;
    uint32_t took = Milliseconds() - start;
    printf("onlineplay: %d ticks in %u ms, the game's time %.1f %% of the wall clock's\n", (int)stepped, took,
           took ? stepped * 1000.0 / 60.0 / took * 100.0 : 0.0);
    fflush(stdout);
    // Neither may be ended by the other's goodbye in mid-step (the game's end message
    // would wait for a key): the host leaves once the joiner's hash of the last tick has
    // come, the joiner waits for the host's goodbye. Waiting serves the connection.
    uint32_t stopped = Milliseconds();
    while (whole && LockstepEnded() == LockstepRunning && Milliseconds() - stopped < LeavingLimitMs) {
        if (hosting && lockstepHashesCompared >= (uint32_t)(ticks / HashInterval)) break;
        IdleAndPump();
    }
    QuitOnlineGame();
    SDL_Quit();
    return whole ? 0 : 3;
}
