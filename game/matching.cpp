// matching.cpp -- finding the groups of a settled board, chains, scoring, and the end of a turn.
#include "game/matching.h"

#include "audio/sound.h"
#include "game/board.h"
#include "game/combo.h"
#include "game/groups.h"
#include "game/scoretext.h"
#include "game/seethrough.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "shell/clock.h"

enum { MultiplierCap = 999 };

// Added to the multiplier by the number of groups in one round (5 or more: 24).
static const int8_t groupBonus[6] = {0, 0, 3, 6, 12, 24};

int32_t ChainMultiplier(int32_t chainLevel)
{
    if (chainLevel == 1) return 1;
    // From chain 9 on the multiplier is past the cap anyway; keep the shift defined.
    if (chainLevel < 0) chainLevel = 0;
    if (chainLevel > 20) chainLevel = 20;
    return 2 << chainLevel;
}

struct RoundTally {
    int groups, points, multiplier;
    int lastColour, lastColumn, lastRow;
};

// Bottom row first, right to left; every group of four or more is counted and marked.
static void MarkRoundGroups(int player, RoundTally *t)
{
    Board &b = boards[player];
    for (int r = BoardRows - 1; r >= 0; r--) {
        for (int c = BoardColumns - 1; c >= 0; c--) {
            int i = CellIndex(c, r), k = b.kind[i];
            if (!IsColoured(k) || b.look[i] == LookVaporize) continue;
            int n = GroupSize(b.kind, c, r, k);
            if (n < 4) continue;
            t->groups++;
            t->points += 10 * n;
            t->multiplier += n - 4;
            t->lastColour = k;
            t->lastColumn = c;
            t->lastRow = r;
            MarkGroup(player, c, r, k, 0);
        }
    }
}

// See-through candies count the round before the one-player level factor; the score
// counts it after. Only the multiplier is capped.
static void ScoreRound(int player, RoundTally *t)
{
    PlayerState &s = players[player];
    t->multiplier += groupBonus[t->groups < 5 ? t->groups : 5];
    if (t->multiplier > MultiplierCap) t->multiplier = MultiplierCap;
    int32_t attack = t->multiplier * t->points;
    int32_t divisor = seeThroughDivisor[player];
    SendSeeThrough(1 - player, divisor > 0 ? attack / divisor : 0);
    AddComboScore(&comboRecord[player], attack);
    if (gameType == 1) t->points *= level <= 12 ? level : 1;
    s.score += t->multiplier * t->points;
    SetScoreText(player, t->points, t->multiplier, t->lastColumn, t->lastRow, t->lastColour);
}

void FindGroups(int player)
{
    PlayerState &s = players[player];
    scoreTextTop[player] = 0;
    scoreTextFrame[player] = 0;
    RoundTally t = {0, 0, ChainMultiplier(s.chainLevel), 0, -1, -1};
    MarkRoundGroups(player, &t);
    s.stepTime = GameTicks();
    if (t.groups > 0) {
        ScoreRound(player, &t);
        s.chainLevel++;
        SoundEffects_Play(player, SndGroupPop, s.popRounds);
        s.popRounds++;
        s.mode = Vaporizing;
        return;
    }
    // The pair has played out: its whole chain is in the record.
    if (s.control == Keyboard) OfferComboRecord(&comboRecord[player]);
    PrepareSeeThroughDrop(player);
    s.mode = DroppingSeeThrough;
    if (SeeThroughWillFall(player)) SoundEffects_Play(player, SndGarbageFall, player);
}
