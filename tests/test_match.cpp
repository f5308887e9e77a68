// test_match.cpp -- setting up every kind of game, the level table and ladder, round starts, solitaire levels, the level indicator and the game-over picture.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "audiofixture.h"
#include "game/combo.h"
#include "game/draw.h"
#include "game/idle.h"
#include "game/random.h"
#include "match_fixture.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "opponent/target.h"
#include "prefs/prefs.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/present.h"

namespace {

bool SameRect(const MRect &a, const MRect &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

::testing::AssertionResult RectIs(const MRect &r, int top, int left, int bottom, int right)
{
    // The numbers go in the order top, left, bottom, right, the order MakeMRect takes. On a
    // mismatch the failure text prints the actual rectangle in that same order, so it can be
    // compared with the call directly.
    if (SameRect(r, MakeMRect(top, left, bottom, right))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect " << r.top << "," << r.left << "," << r.bottom
                                         << "," << r.right;
}

// memcmp covers the whole record, so a field added to LevelRecord is compared without a change
// here. Padding bytes, if the struct has them, count too, so the two records should come from
// whole copies or the same zeroing.
bool SameRecord(const LevelRecord &a, const LevelRecord &b) { return memcmp(&a, &b, sizeof a) == 0; }

using MatchSetUpTest = MatchTest;

TEST_F(MatchSetUpTest, EveryKindOfGame)
{
    // rightShown stands for all four right-hand display flags at once: 1 when the board, next
    // pair, score and pending display are all on, 0 when all are off. The left side needs only
    // leftNextPair, because its other three flags are on in all the cases.
    struct Case {
        const char *kind;
        int left, right;
        int gameType, credits;
        int leftNextPair, rightShown;
    };
    // In these rows gameType equals the number of Keyboard sides, and credits are 5 when there is
    // a right-hand player and 1 when that side is Absent. The left next-pair box is hidden only
    // when Autopilot plays.
    const Case cases[] = {
        {"tutorial", Autopilot, Absent, 0, 1, 0, 0},
        {"one player", Keyboard, Computer, 1, 5, 1, 1},
        {"two players", Keyboard, Keyboard, 2, 5, 1, 1},
        {"solitaire", Keyboard, Absent, 1, 1, 1, 0},
        {"best-combo replay", Autopilot, Absent, 0, 1, 0, 0},
        {"level skip with Alt", Computer, Computer, 0, 5, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        for (int p = 0; p < 2; p++) {
            // Everything SetUpGame should reset first gets a junk value, so a field it leaves
            // alone fails the checks below. The game runs through the cases in one test, so
            // without this a value left by the previous case could pass for a fresh one.
            players[p].score = players[p].shownScore = players[p].roundStartScore = 777;
            showBoard[p] = showNextPair[p] = showScore[p] = showPending[p] = 7;
        }
        level = 9;
        SetUpGame(c.left, c.right);
        EXPECT_EQ(gameType, c.gameType);
        EXPECT_EQ(credits, c.credits);
        EXPECT_EQ(level, 1);
        EXPECT_EQ(players[0].control, c.left);
        EXPECT_EQ(players[1].control, c.right);
        // Three flags of 1 add up to 3. A flag still holding its junk 7 pushes the sum past that,
        // so one check covers the three.
        EXPECT_EQ(showBoard[0] + showScore[0] + showPending[0], 3);
        EXPECT_EQ(showNextPair[0], c.leftNextPair);
        // The sum must be 4 when the right side is shown and 0 when it is absent. One flag out of
        // step, as in 1 + 1 + 1 + 0, gives 3 and fails in both kinds of case.
        EXPECT_EQ(showBoard[1] + showNextPair[1] + showScore[1] + showPending[1], 4 * c.rightShown);
        for (int p = 0; p < 2; p++)
            EXPECT_EQ(players[p].score + players[p].shownScore + players[p].roundStartScore, 0);
        EXPECT_TRUE(gameSetUp);
    }
}

TEST_F(MatchSetUpTest, TwoBoardLayout)
{
    // Both boards are 144 wide and 288 high. The two sides mirror each other across x = 318: the
    // outer edges give 76 + 560 = 636, and the next-pair boxes give 276 + 360 = 636. A change to
    // one side's position therefore needs the matching change on the other.
    SetUpGame(Keyboard, Computer);
    EXPECT_TRUE(RectIs(boardRect[0], 96, 76, 384, 220));
    EXPECT_TRUE(RectIs(boardRect[1], 96, 416, 384, 560));
    EXPECT_TRUE(RectIs(pendingRect[0], 48, 76, 80, 220));
    EXPECT_TRUE(RectIs(pendingRect[1], 48, 416, 80, 560));
    EXPECT_TRUE(RectIs(scoreRect[0], 400, 76, 416, 220));
    EXPECT_TRUE(RectIs(scoreRect[1], 400, 416, 416, 560));
    EXPECT_TRUE(RectIs(nextPairRect[0], 102, 276, 174, 308));
    EXPECT_TRUE(RectIs(nextPairRect[1], 102, 328, 174, 360));
    EXPECT_TRUE(RectIs(levelRect, 291, 288, 323, 352));
    EXPECT_TRUE(RectIs(portraitRect, 208, 288, 272, 352));
}

TEST_F(MatchSetUpTest, OneBoardInTheCentre)
{
    // The single board is centred on x = 320, since (248 + 392) / 2 = 320. The next-pair box,
    // level and portrait stand to the left of it. Only horizontal positions differ from the
    // two-board layout; the tops and bottoms are the same.
    SetUpGame(Keyboard, Absent);
    EXPECT_TRUE(RectIs(boardRect[0], 96, 248, 384, 392));
    EXPECT_TRUE(RectIs(pendingRect[0], 48, 248, 80, 392));
    EXPECT_TRUE(RectIs(scoreRect[0], 400, 248, 416, 392));
    EXPECT_TRUE(RectIs(nextPairRect[0], 102, 180, 174, 212));
    EXPECT_TRUE(RectIs(levelRect, 291, 172, 323, 236));
    EXPECT_TRUE(RectIs(portraitRect, 208, 172, 272, 236));
}

TEST_F(MatchSetUpTest, WidescreenBringsIndicatorsAndScoresCloser)
{
    SetUpGame(Keyboard, Keyboard);
    // PlaceIndicatorBoxes reads the flag when it is called, so the flag is set after SetUpGame has
    // placed the boards and cleared again before the checks. The pending box moves down 12 pixels
    // (48 to 60) and the score up 12 (400 to 388), while the boards stay put.
    widescreen = true;
    PlaceIndicatorBoxes();
    widescreen = false;
    for (int p = 0; p < 2; p++) {
        EXPECT_EQ(pendingRect[p].bottom, 92);
        EXPECT_EQ(pendingRect[p].top, 60); // the first row of the widescreen band
        EXPECT_EQ(scoreRect[p].top, 388);
        EXPECT_EQ(scoreRect[p].left, boardRect[p].left);
    }
}

TEST_F(MatchSetUpTest, OnlyTwoPlayersKeepTheirHandicaps)
{
    // Neither value is the default of 90, so the second half can tell a reset from values left
    // alone. The two also differ, which would show the sides being swapped.
    seeThroughDivisor[0] = 50;
    seeThroughDivisor[1] = 110;
    SetUpGame(Keyboard, Keyboard);
    EXPECT_EQ(seeThroughDivisor[0], 50);
    EXPECT_EQ(seeThroughDivisor[1], 110);
    SetUpGame(Keyboard, Absent);
    EXPECT_EQ(seeThroughDivisor[0], 90);
    EXPECT_EQ(seeThroughDivisor[1], 90);
}

// The level table as the game is designed, written out here so that a slip in the game's
// own table shows. A glow layer that is off is all zeros.
struct DesignedLevel {
    // The level is kept in the row because the rows are not indexed by it: 13 has no row, being an
    // end marker, and 14 lies beyond the ladder. In these rows artSet is level - 1, a relation
    // later tests use to turn an art set back into a level.
    int level, artSet, cpuSkill, popStyle, cpuShape[6], cpuMoveDelay, cpuHurryDelay, musicNumber,
        dropSpeed;
    int glow[2][5]; // pulse table, red, green, blue, interval
    int hints;
};
const DesignedLevel designedLevels[] = {
    {1, 0, 3, 1, {8, 8, 8, 8, 8, 8}, 13, 9, 0, 25, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 1},
    {2, 1, 6, 2, {10, 9, 8, 8, 9, 10}, 12, 7, 1, 20, {{0, 0, 49, 255, 7}, {0, 0, 0, 0, 0}}, 1},
    {3, 2, 9, 3, {7, 7, 7, 11, 7, 7}, 10, 6, 2, 17, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 0},
    {4, 3, 12, 4, {11, 10, 9, 8, 7, 6}, 8, 5, 3, 13, {{0, 255, 255, 255, 4}, {0, 132, 132, 132, 4}}, 0},
    {5, 4, 15, 0, {5, 9, 10, 10, 9, 5}, 7, 4, 4, 10, {{0, 255, 255, 255, 1}, {0, 0, 0, 0, 0}}, 0},
    {6, 5, 17, 1, {4, 7, 11, 11, 6, 3}, 7, 2, 5, 8, {{0, 115, 123, 156, 8}, {0, 0, 0, 0, 0}}, 0},
    {7, 6, 18, 2, {7, 9, 10, 10, 9, 7}, 6, 4, 6, 7, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 0},
    {8, 7, 20, 3, {5, 10, 10, 10, 10, 5}, 5, 3, 7, 5, {{0, 74, 123, 0, 2}, {0, 165, 165, 255, 3}}, 0},
    {9, 8, 21, 4, {11, 11, 10, 10, 9, 9}, 4, 3, 8, 5, {{0, 255, 255, 16, 5}, {0, 0, 0, 0, 0}}, 0},
    {10, 9, 22, 0, {11, 7, 11, 7, 11, 7}, 3, 1, 9, 4, {{0, 255, 156, 33, 5}, {0, 132, 255, 132, 3}}, 0},
    {11, 10, 23, 1, {11, 11, 11, 11, 11, 11}, 2, 1, 10, 2, {{0, 49, 49, 8, 1}, {0, 0, 0, 0, 0}}, 0},
    {12, 11, 24, 2, {11, 11, 11, 11, 11, 11}, 2, 1, 11, 2, {{1, 255, 255, 255, 7}, {0, 0, 0, 0, 0}}, 0},
    {14, 13, 24, 1, {11, 11, 11, 11, 11, 11}, 10, 5, 0, 30, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 1},
};

// The score a solitaire game must pass to leave each level 0..12.
const int32_t designedThresholds[] = {0,     2500,  7000,   14000,  35000,  50000, 70000,
                                      90000, 120000, 160000, 200000, 500000, 1000000};

TEST(LevelTableTest, EveryLevelHasItsDesignedSettings)
{
    for (const DesignedLevel &d : designedLevels) {
        SCOPED_TRACE("level " + std::to_string(d.level));
        const LevelRecord &r = LevelTable[d.level];
        EXPECT_EQ(r.artSet, d.artSet);
        EXPECT_EQ(r.cpuSkill, d.cpuSkill);
        EXPECT_EQ(r.popStyle, d.popStyle);
        for (int c = 0; c < 6; c++) EXPECT_EQ(r.cpuShape[c], d.cpuShape[c]) << "shape column " << c;
        EXPECT_EQ(r.cpuMoveDelay, d.cpuMoveDelay);
        EXPECT_EQ(r.cpuHurryDelay, d.cpuHurryDelay);
        EXPECT_EQ(r.musicNumber, d.musicNumber);
        EXPECT_EQ(r.dropSpeed, d.dropSpeed);
        for (int g = 0; g < 2; g++) {
            const PortraitGlow &glow = r.portraitGlow[g];
            EXPECT_EQ(glow.pulseTable, d.glow[g][0]) << "glow " << g + 1;
            EXPECT_EQ(glow.red, d.glow[g][1]) << "glow " << g + 1;
            EXPECT_EQ(glow.green, d.glow[g][2]) << "glow " << g + 1;
            EXPECT_EQ(glow.blue, d.glow[g][3]) << "glow " << g + 1;
            EXPECT_EQ(glow.interval, d.glow[g][4]) << "glow " << g + 1;
        }
        EXPECT_EQ(r.hints, d.hints);
    }
    for (int l : {0, 13}) {
        // An end marker is a record of zeros except for artSet, which is -1. The whole record is
        // compared, so a stray setting in level 0 or 13 fails as well.
        LevelRecord marker = {};
        marker.artSet = -1;
        EXPECT_TRUE(SameRecord(LevelTable[l], marker)) << "level " << l << " ends the ladder";
    }
    // The sizes are compared because the loop below walks only up to LastLadderLevel and would not
    // notice an extra entry in the game's array.
    EXPECT_EQ(sizeof designedThresholds, sizeof solitaireThresholds);
    for (int l = 0; l <= LastLadderLevel; l++) EXPECT_EQ(solitaireThresholds[l], designedThresholds[l]) << "level " << l;
}

TEST(LevelTableTest, LevelsOutsideTheTableReadAsEndMarkers)
{
    // A successful load returns true and copies the table's record to the given board. 14 belongs
    // here even though the ladder stops at 12, because it has a real record.
    for (int l : {1, 5, 12, 14}) {
        EXPECT_TRUE(LoadLevelRecord(1, l)) << l;
        EXPECT_TRUE(SameRecord(levelRecord[1], LevelTable[l])) << l;
    }
    // 13 is inside the table but holds a marker, 15 and up are past its end, and the negative and
    // extreme values check that the range test holds at both ends of int. In all these cases the
    // load returns false and the board's artSet reads -1.
    for (int l : {0, 13, 15, 16, 100, -1, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(LoadLevelRecord(0, l)) << l;
        EXPECT_EQ(levelRecord[0].artSet, -1) << l;
    }
}

class RoundStartTest : public MatchTest {};

TEST_F(RoundStartTest, OnePlayerRoundKeepsTheLeftScoreAndCopiesTheLevel)
{
    SetUpGame(Keyboard, Computer);
    level = 5;
    players[0].score = 1234;
    // The right score, the combo records, one board cell and the pending count are dirtied before
    // the round, so that the checks afterwards prove StartRound cleared them. The left score of
    // 1234 is the exception: it has to survive and also become the round's starting score.
    players[1].score = players[1].shownScore = 99;
    memset(comboRecord, 0xAB, sizeof comboRecord);
    boards[0].kind[CellIndex(3, 12)] = 4;
    players[0].pendingSeeThrough = 7;
    StartRound(false);
    // The clock is read after StartRound returns, so roundStartTime may be the same tick or the
    // one before. The checks further down allow exactly that one tick.
    int32_t now = Now();
    EXPECT_TRUE(SameRecord(levelRecord[1], LevelTable[5]));
    // The left board's pop style is drawn at random, so it is checked for the range 0 to 4 and
    // then overwritten in this copy with the table's value. The rest of the record can then be
    // compared whole.
    LevelRecord left = levelRecord[0];
    EXPECT_GE(left.popStyle, 0);
    EXPECT_LE(left.popStyle, 4);
    left.popStyle = LevelTable[5].popStyle;
    EXPECT_TRUE(SameRecord(left, LevelTable[5])) << "both boards play the level's speed and hints";
    EXPECT_EQ(players[0].score, 1234);
    EXPECT_EQ(players[0].roundStartScore, 1234);
    EXPECT_EQ(players[1].score + players[1].shownScore + players[1].roundStartScore, 0);
    EXPECT_EQ(colourCount, 5);
    EXPECT_EQ(Kind(0, 3, 12), Empty);
    EXPECT_EQ(players[0].pendingSeeThrough, 0);
    EXPECT_EQ(players[0].mode, Ready);
    EXPECT_EQ(players[1].mode, Ready);
    // A cleared combo record is all zeros except for the player index, which is 0 for the first
    // and 1 for the second. That is why the second one needs its own assignment before the
    // comparison.
    ComboRecord cleared[2] = {};
    cleared[1].player = 1;
    EXPECT_EQ(memcmp(comboRecord, cleared, sizeof cleared), 0);
    // The timers start with the round; the right board shimmers a second later.
    EXPECT_LE(roundStartTime, now);
    EXPECT_GE(roundStartTime, now - 1);
    for (int p = 0; p < 2; p++) {
        EXPECT_EQ(players[p].stepTime, roundStartTime);
        EXPECT_EQ(players[p].fadeTime, roundStartTime);
        EXPECT_EQ(players[p].hintGlowTime, roundStartTime);
        EXPECT_EQ(players[p].blinkTime, roundStartTime);
        EXPECT_EQ(nextActionTime[p], roundStartTime) << "the computer steers from the start";
    }
    EXPECT_EQ(shimmerTime[0], roundStartTime);
    EXPECT_EQ(shimmerTime[1], roundStartTime + 60);
}

TEST_F(RoundStartTest, TheLeftBoardPopsInARandomStyle)
{
    SetUpGame(Keyboard, Computer);
    std::set<int> styles;
    for (int k = 0; k < 30; k++) {
        StartRound(false);
        styles.insert(levelRecord[0].popStyle);
    }
    // Five different whole numbers with 0 as the smallest and 4 as the largest can only be 0, 1,
    // 2, 3 and 4, so these three checks together prove that all the styles came up.
    EXPECT_EQ(styles.size(), 5u);
    EXPECT_EQ(*styles.begin(), 0);
    EXPECT_EQ(*styles.rbegin(), 4);
}

TEST_F(RoundStartTest, SolitaireDealsThreeColoursOnOneBoard)
{
    SetUpGame(Keyboard, Absent);
    StartRound(false);
    // Solitaire begins with three colours, against five in the games with two boards, and adds
    // more as the level rises. The absent right player stays Idle instead of becoming Ready.
    EXPECT_EQ(colourCount, 3);
    EXPECT_EQ(players[0].mode, Ready);
    EXPECT_EQ(players[1].mode, Idle);
    // The board in the centre is on the screen, the rest is the play-screen background.
    EXPECT_EQ(FrameAt(boardRect[0], 30, 30), BackgroundColour);
    // Both spots lie outside the centred board, which covers 248 to 392 across and 96 to 384 down,
    // so they must show plain background.
    EXPECT_EQ(FrameAt(MakeMRect(0, 0, 10, 10)), ScreenColour);
    EXPECT_EQ(FrameAt(MakeMRect(200, 560, 210, 570)), ScreenColour);
}

TEST_F(RoundStartTest, AnExhaustedLadderEndsTheGameWithoutARound)
{
    AnswerNameEntries("Eve"); // 5000 points enter the table
    for (int end : {0, 13, 15, -1, 100}) {
        SCOPED_TRACE(end);
        nameEntriesAnswered = 0;
        // A normal round is started first so that there is a real roundStartTime to compare with.
        // Mode Winning, score 5000, the cleared menu flag and full brightness are then put in
        // place, because a round set up by mistake would change the mode and start time, while the
        // ending must change the menu flag and brightness.
        SetUpGame(Keyboard, Computer);
        StartRound(false);
        players[0].mode = Winning;
        players[0].score = 5000;
        int32_t started = roundStartTime;
        showMainMenu = false;
        SetFrameBrightness(1.0f);
        // The level is set directly to one with no playable record: an end marker (0 or 13) or a
        // number outside the table. StartRound must then take the ending path even though it was
        // asked for music.
        level = end;
        StartRound(true);
        EXPECT_TRUE(showMainMenu);
        EXPECT_EQ(FrameBrightness(), 0.0f) << "faded out for the ending";
        EXPECT_EQ(players[0].mode, Winning) << "no round was set up";
        EXPECT_EQ(players[0].score, 5000);
        EXPECT_EQ(nameEntriesAnswered, 1) << "the high-score check ran";
        EXPECT_EQ(roundStartTime, started);
    }
}

TEST_F(RoundStartTest, TwoPlayerRoundsDrawEachBoardsLevel)
{
    SetUpGame(Keyboard, Keyboard);
    std::set<int> leftLevels, rightLevels;
    int differing = 0;
    for (int k = 0; k < 40; k++) {
        // Scores are put back to 500 on each pass because a two-player round clears both, unlike
        // the one-player round, which keeps the left score.
        players[0].score = players[1].score = 500;
        StartRound(false);
        ASSERT_GE(level, 1);
        ASSERT_LE(level, 12);
        EXPECT_EQ(levelRecord[1].artSet, LevelTable[level].artSet);
        // The variable level follows the right board only, so the left board's level has to be
        // worked back from its art set: artSet 4 means level 5.
        int left = levelRecord[0].artSet + 1;
        ASSERT_GE(left, 1);
        ASSERT_LE(left, 12);
        EXPECT_EQ(levelRecord[0].dropSpeed, LevelTable[left].dropSpeed);
        EXPECT_EQ(levelRecord[0].musicNumber, LevelTable[left].musicNumber);
        leftLevels.insert(left);
        rightLevels.insert(level);
        differing += left != level;
        EXPECT_EQ(players[0].score + players[1].score, 0);
        EXPECT_EQ(colourCount, 5);
    }
    // Two independent even draws from 12 levels would differ about 11 times in 12, or nearly 37
    // times in 40. The limits of 20 here and more than 6 distinct levels per side leave wide room
    // for chance, yet fail if both boards share a draw or the range is narrow.
    EXPECT_GT(differing, 20);
    EXPECT_GT(leftLevels.size(), 6u);
    EXPECT_GT(rightLevels.size(), 6u);
}

TEST_F(RoundStartTest, TwoPlayerHintsFollowTheHandicap)
{
    SetUpGame(Keyboard, Keyboard);
    // The pairs put 50, 70, 90 and 110 on both sides in turn. Hints are on for 50 and 70 and off
    // for 90 and 110, whatever the drawn level's own hints setting says.
    const int divisors[][2] = {{50, 110}, {70, 90}, {90, 70}, {110, 50}};
    for (const auto &d : divisors) {
        seeThroughDivisor[0] = d[0];
        seeThroughDivisor[1] = d[1];
        StartRound(false);
        for (int p = 0; p < 2; p++)
            EXPECT_EQ(levelRecord[p].hints, d[p] <= 70 ? 1 : 0) << "divisor " << d[p];
    }
}

// Pictures and tracks for every ladder level, each picture a solid colour that names
// its number, so that what a board shows tells which level's picture it is.
class LevelArtTest : public MatchTest {
  protected:
    TempResourceFolder folder;
    // Picture 1301, for example, gets 0x100000 + 0x515 = 0x100515. Numbers here stay far below
    // 0x100000, so no two pictures share a colour.
    static uint32_t PictureColour(int number) { return 0x100000u + (uint32_t)number; }
    void WritePicture(int number)
    {
        uint8_t rgb[4 * 4 * 3];
        uint32_t c = PictureColour(number);
        for (int i = 0; i < 16; i++) {
            // The colour is split into red, green and blue bytes in that order: 0x100515 becomes
            // 0x10, 0x05, 0x15. All 16 pixels are alike, so a sample taken from the corner is
            // enough.
            rgb[3 * i] = (uint8_t)(c >> 16);
            rgb[3 * i + 1] = (uint8_t)(c >> 8);
            rgb[3 * i + 2] = (uint8_t)c;
        }
        folder.WritePNG(number, 4, 4, rgb);
    }
    void SetUp() override
    {
        MatchTest::SetUp();
        for (int set = 0; set < 12; set++) {
            // A set's pictures are numbered from 1000 + 100 * set: +0 is the left board, +1 the
            // background, +2 the next-pair backdrop and +4 the picture shown while a handicap is
            // chosen. Set 3 thus gets 1300, 1301, 1302 and 1304, plus 5003 as its character sheet.
            for (int k : {0, 1, 2, 4}) WritePicture(100 * set + 1000 + k);
            WritePicture(5000 + set);
            // Only the even sets have a right-board picture of their own.
            if (set % 2 == 0) WritePicture(100 * set + 1005);
        }
        InitPreview();
        InitCharacter();
    }
    void TearDown() override
    {
        // These surfaces are globals that outlast the fixture, so the pointers are nulled after
        // freeing to keep the next test from using or freeing them again. SDL_FreeSurface ignores
        // null, so a surface that was not loaded does no harm.
        for (SDL_Surface **s : {&previewSurface, &nextPairBackdrop, &portraitSurface, &characterSheet, &glowMaskSheet}) {
            SDL_FreeSurface(*s);
            *s = nullptr;
        }
        MatchTest::TearDown();
    }
    // The mask drops the top byte, leaving the 24-bit colour that PictureColour returns.
    static uint32_t Corner(SDL_Surface *s) { return Pixel32At(s, 0, 0) & 0xFFFFFF; }
    void ExpectArtOf(int set)
    {
        int base = 100 * set;
        EXPECT_EQ(Corner(boardBackground[0]), PictureColour(base + 1000)) << "set " << set;
        // An odd set has no picture +5, so the right board is expected to show the left one's: set
        // 3 expects 1300 on both boards, while set 2 expects 1200 and 1205.
        EXPECT_EQ(Corner(boardBackground[1]), PictureColour(base + (set % 2 ? 1000 : 1005))) << "set " << set;
        EXPECT_EQ(Corner(backgroundSurface), PictureColour(base + 1001)) << "set " << set;
        EXPECT_EQ(Corner(nextPairBackdrop), PictureColour(base + 1002)) << "set " << set;
        EXPECT_EQ(Corner(characterSheet), PictureColour(5000 + set)) << "set " << set;
    }
};

TEST_F(LevelArtTest, EachLevelLoadsItsPicturesAndTheRightBoardFallsBackToTheLeft)
{
    SetUpGame(Keyboard, Computer);
    for (int l = 1; l <= 12; l++) {
        level = l;
        StartRound(false);
        ExpectArtOf(l - 1);
        // The boards, the next-pair boxes and the portrait show the level at once.
        EXPECT_EQ(FrameAt(boardRect[0], 0, 0), Corner(boardBackground[0]));
        EXPECT_EQ(FrameAt(boardRect[1], 0, 0), Corner(boardBackground[1]));
        EXPECT_EQ(FrameAt(nextPairRect[0], 0, 0), Corner(nextPairBackdrop));
        EXPECT_EQ(FrameAt(portraitRect, 0, 0), PictureColour(5000 + l - 1));
    }
}

TEST_F(LevelArtTest, TwoPlayerPicturesFollowTheRightPlayersLevel)
{
    SetUpGame(Keyboard, Keyboard);
    for (int k = 0; k < 8; k++) {
        StartRound(false);
        // The right board's record decides the art for both sides, even when the left board has
        // drawn another level.
        int set = levelRecord[1].artSet;
        // While the handicap is chosen both boards show the set's choice picture.
        EXPECT_EQ(Corner(boardBackground[0]), PictureColour(100 * set + 1004));
        EXPECT_EQ(Corner(boardBackground[1]), PictureColour(100 * set + 1004));
        EXPECT_EQ(Corner(backgroundSurface), PictureColour(100 * set + 1001));
        // With both players' step times set to now, a single Step takes the boards from the choice
        // picture to the set's own pictures.
        players[0].stepTime = players[1].stepTime = Now();
        Step();
        ExpectArtOf(set);
    }
}

// The same pictures plus a track for every level and the sound effects, on a mixer
// that never plays, so the current track number can be read.
class LevelMusicTest : public LevelArtTest {
  protected:
    void SetUp() override
    {
        LevelArtTest::SetUp();
        WriteFixtureEffects(folder);
        Bytes module = SquareModule("level");
        // Track number n is stored as file 128 + n, so music numbers 0 to 11 of the ladder map to
        // mod_128.mod up to mod_139.mod. The module is the same in all of them, since the tests
        // read only the track number.
        for (int n = 0; n < 12; n++) folder.WriteFile("mod_" + std::to_string(128 + n) + ".mod", module.data(), module.size());
        SoundEffects_Load();
        SDL_PauseAudioDevice(cmixer_Device(), 1);
    }
    void TearDown() override
    {
        Music_Release();
        SoundEffects_Shutdown();
        LevelArtTest::TearDown();
    }
};

TEST_F(LevelMusicTest, EveryRoundPlaysTheRightPlayersTrackWhenAsked)
{
    SetUpGame(Keyboard, Keyboard);
    for (int k = 0; k < 6; k++) {
        StartRound(true);
        EXPECT_EQ(Music_Current(), levelRecord[1].musicNumber);
        EXPECT_EQ(Music_Current(), LevelTable[level].musicNumber);
    }
    // Music is turned off by hand first; otherwise the track left from the loop could not be told
    // from one started by the next round.
    Music_Start(-1);
    StartRound(false);
    EXPECT_EQ(Music_Current(), -1) << "a round started without music leaves it off";
}

TEST_F(LevelMusicTest, SolitaireMovesToTheNextLevelsPicturesAndMusic)
{
    SetUpGame(Keyboard, Absent);
    StartRound(true);
    ExpectArtOf(0);
    EXPECT_EQ(Music_Current(), 0);
    // 2501 is one point over level 1's threshold of 2500. The single Step that follows must raise
    // the level to 2 and, with it, load art set 1, start track 1 and set off the advance sound.
    players[0].score = designedThresholds[1] + 1;
    Step();
    EXPECT_EQ(level, 2);
    ExpectArtOf(1);
    EXPECT_EQ(Music_Current(), 1);
    EXPECT_EQ(CMVoice_GetState(effectVoices[SndAdvance]), CMPlaying);
}

class SolitaireTest : public MatchTest {
  protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        SetUpGame(Keyboard, Absent);
        StartRound(false);
    }
    // The player's next spawn with the given score.
    void SpawnWithScore(int32_t score)
    {
        players[0].score = score;
        // Going back to Ready makes the next Step run the spawn, which is where the solitaire
        // score is compared with the level's threshold.
        players[0].mode = Ready;
        Step();
    }
};

TEST_F(SolitaireTest, EachThresholdPassedMovesUpALevelAndSomeAddAColour)
{
    int expectedColours = 3;
    for (int l = 1; l <= 11; l++) {
        SCOPED_TRACE(l);
        // The score must be strictly greater than the threshold: at 2500 the game stays on level
        // 1, at 2501 it goes to 2. Both sides of the limit are tried for levels 1 to 11.
        SpawnWithScore(designedThresholds[l]);
        EXPECT_EQ(level, l) << "reaching the threshold is not enough";
        SpawnWithScore(designedThresholds[l] + 1);
        ASSERT_EQ(level, l + 1);
        // A colour is added on reaching levels 2, 4, 7 and 9, which takes the count from 3 to the
        // final 7.
        if (l + 1 == 2 || l + 1 == 4 || l + 1 == 7 || l + 1 == 9) expectedColours++;
        EXPECT_EQ(colourCount, expectedColours);
        EXPECT_TRUE(SameRecord(levelRecord[1], LevelTable[l + 1]));
        // In solitaire the left board's record is the right one's with pop style 0, not a random
        // style as in the one-player game, so the expected record can be built exactly.
        LevelRecord left = levelRecord[1];
        left.popStyle = 0;
        EXPECT_TRUE(SameRecord(levelRecord[0], left));
        EXPECT_EQ(players[0].mode, PairFalling) << "the pair spawns at the new level";
        EXPECT_EQ(players[0].dropDelay, LevelTable[l + 1].dropSpeed);
        EXPECT_FALSE(GameClockPaused());
    }
    EXPECT_EQ(colourCount, 7);
    EXPECT_FALSE(showMainMenu);
}

TEST_F(SolitaireTest, PassingTheLastLevelEndsTheGameInsteadOfSpawning)
{
    // The level is set by hand together with the right board's record, which skips playing through
    // the first eleven.
    level = 12;
    LoadLevelRecord(1, 12);
    SpawnWithScore(designedThresholds[12] + 1);
    EXPECT_EQ(level, 13);
    EXPECT_TRUE(showMainMenu);
    EXPECT_EQ(players[0].mode, NewPair) << "the spawn went no further";
    EXPECT_FALSE(GameClockPaused());
    // The level table has no level 13, and the game never plays one.
    EXPECT_EQ(levelRecord[1].artSet, -1);
}

TEST_F(SolitaireTest, TwoBoardGamesNeverChangeLevelOnTheScore)
{
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    // The right player is made Idle so that Step acts on the left player's spawn alone. The score
    // is far beyond the last solitaire threshold of 1000000, so a threshold check applied here by
    // mistake would show.
    players[1].mode = Idle;
    SpawnWithScore(50000000);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(colourCount, 5);
}

class LevelIndicatorTest : public MatchTest {
  protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        // Each big glyph becomes a block of one colour, so a single pixel tells which character
        // was drawn there.
        InstallSolidBigGlyphs();
    }
    uint32_t At(int dx) { return FrameAt(levelRect, dx, 10); }
};

TEST_F(LevelIndicatorTest, OneDigitSitsFurtherRightThanTwo)
{
    SetUpGame(Keyboard, Computer);
    level = 7;
    DrawLevelIndicator();
    // The glyphs are 16 pixels wide and the text is centred in the 64-pixel box. One digit makes 3
    // * 16 = 48 pixels, so it starts at (64 - 48) / 2 = 8 and ends before 56. The samples sit on
    // the edges of the glyphs to catch a shift of one pixel.
    EXPECT_EQ(At(7), BackgroundColour) << "the top-left of the left board's background";
    EXPECT_EQ(At(8), BigGlyphColour('#'));
    EXPECT_EQ(At(24), BigGlyphColour('$'));
    EXPECT_EQ(At(40), BigGlyphColour('7'));
    EXPECT_EQ(At(56), BackgroundColour);
    level = 11;
    DrawLevelIndicator();
    // Two digits take 4 * 16 - 4 = 60 pixels because of the overlap, so the text starts at (64 -
    // 60) / 2 = 2 and ends before 62.
    EXPECT_EQ(At(1), BackgroundColour);
    EXPECT_EQ(At(2), BigGlyphColour('#'));
    EXPECT_EQ(At(18), BigGlyphColour('$'));
    EXPECT_EQ(At(29), BigGlyphColour('$'));
    EXPECT_EQ(At(30), BigGlyphColour('1')) << "the tens digit overlaps the label by 4 pixels";
    EXPECT_EQ(At(46), BigGlyphColour('1'));
    EXPECT_EQ(At(62), BackgroundColour);
}

TEST_F(LevelIndicatorTest, OnlyTheOnePlayerGameShowsIt)
{
    // The loop value only selects the pair: Keyboard means two keyboard players, Autopilot means
    // Autopilot with no right-hand player. The frame is filled with one colour first, so anything
    // drawn in the box would show.
    for (int right : {Keyboard, Autopilot}) {
        SetUpGame(right == Keyboard ? Keyboard : Autopilot, right == Keyboard ? Keyboard : Absent);
        SDL_FillRect(FrameSurface, nullptr, FrameColour);
        DrawLevelIndicator();
        EXPECT_EQ(At(10), FrameColour);
    }
}

// Sleeps on the test clock and notes the widescreen band's top at every wait; from the
// tick releaseAt on (when not -1), the key and the button are let go, and until then the
// waits from tick watchFrom on count those with the screen not at full brightness.
std::vector<int> bandsSeen;
int32_t releaseAt = -1, watchFrom = -1;
int darkWhileHeld;
uint8_t *heldKeys; // the fixture's keyboard
uint32_t ReadTestClock(void) { return testclock::Now(); }
// ShowGameOver does not return until the picture is gone, so this sleep hook is the only place
// where the test can watch it and let go of the key midway.
void NotingSleep(uint32_t ms)
{
    bandsSeen.push_back(widescreenBand.y);
    if (releaseAt >= 0 && RawTicks() >= releaseAt) {
        heldKeys[SDL_SCANCODE_Q] = 0;
        // The else keeps the count to waits before the release; the fade-out that follows the
        // release is expected to be dark and must not be counted.
        mouseButtonDown = 0;
    } else if (watchFrom >= 0 && RawTicks() >= watchFrom && FrameBrightness() < 1.0f) {
        darkWhileHeld++;
    }
    // A wait of 0 still moves the clock by 1 ms. Time here passes only through sleeps, so a loop
    // polling with zero waits would otherwise never end.
    testclock::Advance(ms ? ms : 1);
}

class GameOverTest : public MatchTest {
  protected:
    TempResourceFolder folder;
    void SetUp() override
    {
        MatchTest::SetUp();
        uint8_t rgb[8 * 8 * 3];
        memset(rgb, 0x33, sizeof rgb);
        folder.WritePNG(303, 8, 8, rgb);
        bandsSeen.clear();
        // The sleep hook is a plain function and cannot reach the fixture's members, so it gets
        // the keyboard through this pointer. The pointer is good only while the fixture lives.
        heldKeys = keys;
        SetTimeSource(ReadTestClock, NotingSleep);
    }
    void TearDown() override
    {
        mouseButtonDown = 0;
        // These globals outlast the test, so they go back to -1, which switches off both the
        // release and the dark count.
        releaseAt = watchFrom = -1;
        MatchTest::TearDown();
    }
};

// A key or the button held from play ends the three seconds at once, but the picture
// stays in full view until it is let go (130 ticks in), and only then fades out.
TEST_F(GameOverTest, ThePictureStaysUpThreeSecondsOrUntilAKeyOrClickIsLetGo)
{
    // full is true when nothing is held and the picture should run its whole three seconds.
    struct Case {
        const char *what;
        bool key, mouse, full;
    };
    const Case cases[] = {{"nothing", false, false, true}, {"a key", true, false, false}, {"a click", false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        keys[SDL_SCANCODE_Q] = c.key;
        mouseButtonDown = c.mouse;
        bandsSeen.clear();
        int32_t start = RawTicks();
        // The picture has faded in by 85 ticks (the screen before fades out first).
        releaseAt = c.full ? -1 : start + 130;
        watchFrom = c.full ? -1 : start + 85;
        darkWhileHeld = 0;
        ShowGameOver();
        int32_t took = RawTicks() - start;
        if (c.full) {
            // Three seconds are 180 ticks at 60 a second, and the fades come on top. With a key or
            // button held the total must fall between 130, when it is let go, and 180.
            EXPECT_GT(took, 180);
        } else {
            EXPECT_GE(took, 130) << "the picture waits for the key to be let go";
            EXPECT_LT(took, 180) << "the held key ended the three seconds";
            EXPECT_EQ(darkWhileHeld, 0) << "the picture stays in full view while the key is held";
        }
        EXPECT_EQ(FrameAt(MakeMRect(0, 0, 8, 8)), 0x333333u);
        EXPECT_EQ(widescreenBand.y, 60);
        int shifted = 0;
        // The band rests at 60 and sits at 30 while the picture is up. Counting the waits that saw
        // 30 proves the move lasted, and the check after the call proves it was undone.
        for (int y : bandsSeen) shifted += y == 30;
        EXPECT_GT(shifted, 20) << "the band moves up while the picture is shown";
        EXPECT_EQ(FrameBrightness(), 0.0f);
    }
}

} // namespace
