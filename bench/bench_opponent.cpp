// bench_opponent.cpp -- the computer player's cost: one target search at top skill, and the match runner's pace.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/board.h"
#include "game/groups.h"
#include "game/random.h"
#include "opponent/runner/round.h"
#include "opponent/target.h"
#include "screens/match.h"

namespace {

// A settled half-full board (39 candies, 4 colours, a few see-through candies) with no
// group of four, as a board looks between two pairs.
void FillHalfBoard(int player, uint32_t seed)
{
    Board &b = boards[player];
    memset(b.kind, 0, sizeof b.kind);
    sharedSeed = seed;
    for (int i = 0; i < 39; i++) {
        int c = i % BoardColumns, r = BoardRows - 1 - i / BoardColumns;
        int at = CellIndex(c, r);
        if (Random(8) == 0) {
            b.kind[at] = SeeThrough;
            continue;
        }
        do
            b.kind[at] = (uint8_t)(1 + Random(4));
        while (GroupSize(b.kind, c, r, b.kind[at]) >= 4);
    }
}

void BM_ChooseTargetTopSkillHalfBoard(benchmark::State &state)
{
    memset(players, 0, sizeof players);
    memset(boards, 0, sizeof boards);
    FillHalfBoard(0, 7);
    FillHalfBoard(1, 11);
    RunnerLevel(12, &levelRecord[0]);
    PlayerState &s = players[0];
    s.control = Computer;
    s.mode = PairFalling;
    s.pivotKind = 2;
    s.satelliteKind = 3;
    roundStartTime = -100000; // past the opening: the full search runs
    for (auto _ : state) {
        ChooseTarget(0);
        benchmark::DoNotOptimize(targetColumn[0]);
    }
}

// Computer against computer at levels 12 and 6, every frame one game tick, boards,
// preview and character drawn (without pictures); a lost round starts the next.
void BM_RunnerTicks(benchmark::State &state)
{
    sharedSeed = 5;
    PrepareRunner(false, 5000);
    StartRunnerRound(12, 6);
    for (auto _ : state) {
        RunnerFrame();
        if (players[0].mode == Losing || players[1].mode == Losing) StartRunnerRound(12, 6);
    }
    state.counters["ticks_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    FinishRunner();
}

} // namespace

BENCHMARK(BM_ChooseTargetTopSkillHalfBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunnerTicks)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
