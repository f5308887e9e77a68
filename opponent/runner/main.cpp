// main.cpp -- fizzrunner: plays computer-against-computer rounds headless and prints what each came to.
//
//     fizzrunner LEFT RIGHT ROUNDS [SEED]
//
// LEFT and RIGHT are ladder levels 1..12. Run it from the build folder to draw with
// the generated pictures; elsewhere the boards are drawn without them. One line per
// round, then a summary per side.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/random.h"
#include "graphics/picture.h"
#include "opponent/runner/round.h"
#include "shell/shell.h"
#include "video/present.h"

enum { TickLimit = 60 * 60 * 60 }; // an hour of game time ends a round undecided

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
    printf("round %d winner %d ticks %d score %d %d chain %d %d sent %d %d\n", k + 1, r.winner, r.ticks,
           r.score[0], r.score[1], r.longestChain[0], r.longestChain[1], r.seeThroughSent[0],
           r.seeThroughSent[1]);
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

int main(int argc, char **argv)
{
    int levels[2];
    int rounds = argc > 3 ? atoi(argv[3]) : 0;
    if (argc < 4 || argc > 5 || !ParseLevel(argv[1], &levels[0]) || !ParseLevel(argv[2], &levels[1]) ||
        rounds < 1) {
        fprintf(stderr, "usage: fizzrunner LEFT RIGHT ROUNDS [SEED]  (levels 1..12)\n");
        return 2;
    }
    uint32_t seed = argc > 4 ? (uint32_t)strtoul(argv[4], nullptr, 10) : 1;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    InitVideoLayer();
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", "FizzbaneResources/");
    sharedSeed = seed;
    PrepareRunner(PictureExists(200) && PictureExists(250), 1000 + seed % 100000 * 1000);

    SideTotals totals[2] = {};
    double ticks = 0;
    int undecided = 0;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; k++) {
        RoundResult r;
        PlayRunnerRound(levels[0], levels[1], TickLimit, &r);
        PrintRound(k, r);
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
    PrintSummary(levels, rounds, totals, ticks, undecided, seconds);
    FinishRunner();
    SDL_Quit();
    return 0;
}
