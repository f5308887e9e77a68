// main.cpp -- fizzrunner: plays computer-against-computer rounds headless and prints what each came to.
//
//     fizzrunner LEFT RIGHT ROUNDS [SEED] [--host PORT]
//     fizzrunner --join HOST:PORT
//
// LEFT and RIGHT are ladder levels 1..12. Run it from the build folder to draw with
// the generated pictures; elsewhere the boards are drawn without them. One line per
// round, then a summary per side. With --host the left board's computer plays here
// and the right board's on the machine that joins (PORT 0: any free port, printed),
// which takes the levels, rounds and seed from the host; both print the same round
// lines as a local run. --protocol-version N pretends to speak another version.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/random.h"
#include "net/handshake.h"
#include "opponent/runner/netround.h"
#include "graphics/picture.h"
#include "opponent/runner/round.h"
#include "shell/shell.h"
#include "video/present.h"

enum {
    TickLimit = 60 * 60 * 60,    // an hour of game time ends a round undecided
    HandshakeLimitMs = 60000,    // how long a host waits for its joiner, and a joiner for its host
};

// The command line: a local match, or one side of an online one.
struct Options {
    int levels[2];
    int rounds;
    uint32_t seed;
    bool host, join;
    unsigned port;       // --host
    const char *address; // --join
};

struct SideTotals {
    int wins;
    double longestChain, sent, score;
};

static bool ParseLevel(const char *text, int *level)
{
    char *end;
    long v = strtol(text, &end, 10);
    LevelRecord unused;
    if (*end || !RunnerLevel((int)v, &unused)) return false;
    *level = (int)v;
    return true;
}

static void PrintRound(int k, const RoundResult &r)
{
    printf("round %d winner %d ticks %d score %d %d chain %d %d sent %d %d hash %08x\n", k + 1, r.winner,
           r.ticks, r.score[0], r.score[1], r.longestChain[0], r.longestChain[1], r.seeThroughSent[0],
           r.seeThroughSent[1], r.boardsHash);
    fflush(stdout);
}

static void PrintSummary(const int levels[2], int rounds, const SideTotals totals[2], double ticks,
                         int undecided, double seconds)
{
    double minutes = ticks / 3600.0;
    printf("summary: %d rounds, %d undecided, average length %.0f ticks (%.1f s)\n", rounds, undecided,
           ticks / rounds, ticks / rounds / 60.0);
    for (int p = 0; p < 2; p++)
        printf("  %s level %d: wins %d (%.1f%%), average longest chain %.2f, see-through sent %.1f per "
               "minute, average score %.0f\n",
               p ? "right" : "left", levels[p], totals[p].wins, 100.0 * totals[p].wins / rounds,
               totals[p].longestChain / rounds, minutes > 0 ? totals[p].sent / minutes : 0.0,
               totals[p].score / rounds);
    printf("  speed: %.0f game ticks per second (%.1f s for %.0f ticks)\n", seconds > 0 ? ticks / seconds : 0.0,
           seconds, ticks);
}

static bool ParseOptions(int argc, char **argv, Options *o)
{
    *o = {};
    o->seed = 1;
    int k = 1;
    if (argc >= 3 && strcmp(argv[1], "--join") == 0) {
        o->join = true;
        o->address = argv[2];
        k = 3;
    } else {
        if (argc < 4 || !ParseLevel(argv[1], &o->levels[0]) || !ParseLevel(argv[2], &o->levels[1])) return false;
        o->rounds = atoi(argv[3]);
        if (o->rounds < 1 || o->rounds > 65535) return false;
        k = 4;
        if (k < argc && argv[k][0] != '-') o->seed = (uint32_t)strtoul(argv[k++], nullptr, 10);
    }
    for (; k + 1 < argc; k += 2) {
        if (!o->join && strcmp(argv[k], "--host") == 0) {
            o->host = true;
            o->port = (unsigned)strtoul(argv[k + 1], nullptr, 10);
        } else if (strcmp(argv[k], "--protocol-version") == 0) {
            handshakeVersion = (uint16_t)strtoul(argv[k + 1], nullptr, 10);
        } else {
            return false;
        }
    }
    return k == argc && o->port <= 65535;
}

// The handshake of an online match; the joiner learns the levels, rounds and seed.
static bool Connect(Options *o)
{
    if (o->host) return RunnerHostHandshake((uint16_t)o->port, o->seed, o->levels, o->rounds, HandshakeLimitMs);
    Message match;
    if (!RunnerJoinHandshake(o->address, &match, HandshakeLimitMs)) return false;
    o->levels[0] = match.levels[0];
    o->levels[1] = match.levels[1];
    o->rounds = match.rounds;
    o->seed = match.seed;
    return true;
}

static void PrintOnline(const Options &o)
{
    printf("  online: %s, input delay 0 (a round trip per tick), longest wait %u ms, longest stall %u ms "
           "beyond the round trip, %u stalls over 100 ms, over %u ticks, round trip %u ms (spread %u), "
           "%u messages dropped, %u hashes compared\n",
           o.host ? "host" : "joiner", onlineStats.longestWaitMs, onlineStats.longestStallMs, onlineStats.longStalls,
           onlineStats.ticks, lockstepRoundTripMs, lockstepSpreadMs, lockstepDropped, lockstepHashesCompared);
}

int main(int argc, char **argv)
{
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        fprintf(stderr, "usage: fizzrunner LEFT RIGHT ROUNDS [SEED] [--host PORT]  (levels 1..12)\n"
                        "       fizzrunner --join HOST:PORT\n");
        return 2;
    }
    bool online = o.host || o.join;
    if (online && !Connect(&o)) return 1;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    InitVideoLayer();
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", "FizzbaneResources/");
    sharedSeed = o.seed;
    const bool withPictures = PictureExists(200) && PictureExists(250);
    printf("pictures: %s\n", withPictures ? "from FizzbaneResources/" : "none, boards drawn bare");
    PrepareRunner(withPictures, 1000 + o.seed % 100000 * 1000);
    if (online) BeginOnlineRunner(o.host ? 0 : 1);

    SideTotals totals[2] = {};
    double ticks = 0;
    int undecided = 0, played = 0;
    bool going = true;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < o.rounds && going; k++) {
        RoundResult r;
        if (online)
            going = PlayRunnerRoundWith(o.levels[0], o.levels[1], TickLimit, OnlineRunnerFrame, &r);
        else
            PlayRunnerRound(o.levels[0], o.levels[1], TickLimit, &r);
        if (!going) break;
        PrintRound(k, r);
        played++;
        if (r.winner < 0) undecided++;
        ticks += r.ticks;
        for (int p = 0; p < 2; p++) {
            totals[p].wins += r.winner == p;
            totals[p].longestChain += r.longestChain[p];
            totals[p].sent += r.seeThroughSent[p];
            totals[p].score += r.score[p];
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (played > 0) PrintSummary(o.levels, played, totals, ticks, undecided, seconds);
    if (online) {
        PrintOnline(o);
        if (!going) fprintf(stderr, "fizzrunner: %s\n", LockstepEndMessage(LockstepEnded()));
        EndOnlineRunner();
    }
    FinishRunner();
    SDL_Quit();
    return going ? 0 : 3;
}
