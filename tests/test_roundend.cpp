// test_roundend.cpp -- the handicap choice, the loser's sequence with credits and game over, the winner's sweep, round time and time bonus.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/draw.h"
#include "game/statemachine.h"
#include "match_fixture.h"
#include "screens/dialog.h"
#include "screens/dialogs.h"
#include "screens/match.h"
#include "screens/records.h"
#include "screens/roundend.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

namespace {

// Adds up the comparisons, each worth 0 or 1, over the whole board of one player. It looks at the
// kind alone, so a cell already marked to vaporize still counts until it is emptied.
int CountKind(int player, int kind)
{
    int n = 0;
    for (int i = 0; i < BoardCells; i++) n += boards[player].kind[i] == kind;
    return n;
}

// Fixture for two keyboard players, the pairing whose rounds open with the handicap choice instead
// of a falling pair. Player 0 steers with the letter keys and player 1 with the arrow keys.
class HandicapTest : public MatchTest {
  protected:
    void StartTwoPlayerRound()
    {
        SetUpGame(Keyboard, Keyboard);
        StartRound(false);
    }
    // A press costs two steps: one with the key down and one with it up again. The second step
    // lets the game see the release, so that the next call counts as a fresh press and not as a
    // held key.
    void Press(SDL_Scancode key)
    {
        keys[key] = 1;
        Step();
        keys[key] = 0;
        Step();
    }
};

// The previous choice is read back from the see-through divisor, where 50, 70, 90 and 110 stand
// for columns 1 to 4.
TEST_F(HandicapTest, TheCursorStartsOnEachPlayersPreviousChoice)
{
    const std::pair<int, int> cases[] = {{50, 1}, {70, 2}, {90, 3}, {110, 4}};
    for (auto [divisor, choice] : cases) {
        SCOPED_TRACE(divisor);
        seeThroughDivisor[0] = divisor;
        // The two divisors add up to 160, so player 1 gets the mirrored choice. With 50 on the
        // left the right player has 110, which is column 4, or 5 - 1.
        seeThroughDivisor[1] = 160 - divisor;
        StartTwoPlayerRound();
        for (int p = 0; p < 2; p++) {
            const PlayerState &s = players[p];
            EXPECT_EQ(s.mode, ChoosingHandicap);
            EXPECT_EQ(s.pairColumn, p ? 5 - choice : choice);
            EXPECT_EQ(s.pairRow, 5);
            EXPECT_EQ(s.pairRotation, 3);
            EXPECT_EQ(s.satelliteKind, Empty) << "the cursor is a single candy";
            EXPECT_GE(s.pivotKind, 1);
            EXPECT_LE(s.pivotKind, 7);
            // The deadline is 480 ticks after the round starts, eight seconds at 60 ticks a
            // second.
            EXPECT_EQ(s.stepTime, roundStartTime + 480);
            // The arrows are stored in the board itself, as see-through candies with looks 25 and
            // 26 in columns 0 and 5 of the cursor's row. That leaves columns 1 to 4 for the
            // choices.
            EXPECT_EQ(Kind(p, 0, 5), SeeThrough);
            EXPECT_EQ(Look(p, 0, 5), 25);
            EXPECT_EQ(Kind(p, 5, 5), SeeThrough);
            EXPECT_EQ(Look(p, 5, 5), 26);
        }
    }
}

// By the mapping in the test above, divisors 50 and 110 would put the cursors on columns 1 and 4.
// Setting up a one-player game in between must drop those choices, so both players begin at 3.
TEST_F(HandicapTest, TheFirstChoiceOfARunIsThree)
{
    seeThroughDivisor[0] = 50;
    seeThroughDivisor[1] = 110;
    SetUpGame(Keyboard, Computer); // a one-player game in between
    StartTwoPlayerRound();
    EXPECT_EQ(players[0].pairColumn, 3);
    EXPECT_EQ(players[1].pairColumn, 3);
}

TEST_F(HandicapTest, TheBoardsShowTheFourChoices)
{
    // The solid glyphs give a digit a colour that depends on its character, so one sampled pixel
    // tells both that a number is there and which one it is.
    InstallSolidBigGlyphs();
    StartTwoPlayerRound();
    for (int p = 0; p < 2; p++)
        for (int c = 1; c <= 4; c++) {
            // Each number is 16 x 32, centred on its cell of row 5 (pixel rows 116..147).
            EXPECT_EQ(Pixel32At(boardCells[p], 24 * c + 4, 117) & 0xFFFFFF, BigGlyphColour((char)('0' + c)));
            // A 16-pixel digit centred in a 24-pixel cell covers offsets 4 to 19. The two samples
            // lie on its left and right edges, one row inside the top and the bottom, and so pin
            // down its place and size.
            EXPECT_EQ(Pixel32At(boardCells[p], 24 * c + 19, 146) & 0xFFFFFF, BigGlyphColour((char)('0' + c)));
            // Offset 2 falls in the four-pixel margin left of the digit, where the background must
            // still show.
            EXPECT_EQ(Pixel32At(boardCells[p], 24 * c + 2, 130) & 0xFFFFFF, BackgroundColour);
        }
}

TEST_F(HandicapTest, KeysMoveTheCursorBetweenTheArrows)
{
    StartTwoPlayerRound();
    // A frame well into the animation is planted here, so that the restart caused by the move can
    // be told from an animation that had not advanced yet. The check allows 1 because the same
    // step may already count a frame.
    players[0].pairFrame = 5;
    keys[SDL_SCANCODE_A] = 1;
    Step();
    keys[SDL_SCANCODE_A] = 0;
    EXPECT_EQ(players[0].pairColumn, 2);
    EXPECT_LE(players[0].pairFrame, 1) << "a move starts the cursor's animation again";
    // This step lets the release of A register before the next press. Without it the key would
    // look held, and the first of the two presses below might not move the cursor.
    Step();
    Press(SDL_SCANCODE_A);
    // From column 2 the first press reaches column 1 and this one has to be ignored. Player 1
    // likewise goes from 3 to 4 and stays there.
    Press(SDL_SCANCODE_A);
    EXPECT_EQ(players[0].pairColumn, 1) << "the left arrow stops the cursor";
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(players[1].pairColumn, 4) << "the right arrow stops the cursor";
    // S and the up arrow are the turning keys of the two players. While choosing they must neither
    // turn the cursor nor confirm the choice.
    Press(SDL_SCANCODE_S);
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(players[0].pairRotation, 3) << "no turning while choosing";
    EXPECT_EQ(players[1].pairRotation, 3);
    EXPECT_EQ(players[0].mode, ChoosingHandicap);
    EXPECT_EQ(players[1].mode, ChoosingHandicap);
}

TEST_F(HandicapTest, TheChoiceClosesAfterEightSeconds)
{
    StartTwoPlayerRound();
    // The loop stops one tick short of the deadline, which lets the test check both sides of the
    // boundary: still choosing at closes - 1, chosen at closes.
    int32_t closes = players[0].stepTime;
    while (Now() + 1 < closes) Step();
    EXPECT_EQ(players[0].mode, ChoosingHandicap);
    EXPECT_EQ(players[1].mode, ChoosingHandicap);
    Step();
    EXPECT_EQ(Now(), closes);
    EXPECT_EQ(players[0].mode, HandicapChosen);
    EXPECT_EQ(players[1].mode, HandicapChosen);
    EXPECT_EQ(Kind(0, 0, 5), Empty) << "the arrows are gone";
    EXPECT_EQ(Look(1, 5, 5), 0);
    // HandicapChosen is a waiting state that a player leaves once the other has chosen too. Both
    // deadlines passed on the same tick, so one more step moves both on.
    Step();
    EXPECT_NE(players[0].mode, HandicapChosen) << "both go on together";
    EXPECT_NE(players[1].mode, HandicapChosen);
}

TEST_F(HandicapTest, ADropPressMakesTheChoiceAtOnceAndTheOtherPlayerWaits)
{
    StartTwoPlayerRound();
    Press(SDL_SCANCODE_X);
    EXPECT_EQ(players[0].mode, HandicapChosen);
    EXPECT_EQ(players[1].mode, ChoosingHandicap);
    // Thirty steps are far fewer than the 480 of the time limit, so player 1 is still choosing and
    // player 0 has to stay where it is. The drop key of player 1 then ends the wait for both.
    Step(30);
    EXPECT_EQ(players[0].mode, HandicapChosen);
    Press(SDL_SCANCODE_DOWN);
    Step();
    EXPECT_NE(players[0].mode, HandicapChosen);
}

// Follows a choice from the cursor column to its effects. A higher number means a larger divisor,
// a lower drop speed value and, from 3 on, starting candies without hints. Choice 4, for instance,
// gives divisor 110, speed 4, 20 candies and no hints.
TEST_F(HandicapTest, EachChoiceSetsDivisorSpeedStartingCandiesAndHints)
{
    struct Case {
        int choice, divisor, speed, seeThrough, hints;
    };
    const Case cases[] = {{1, 50, 15, 0, 1}, {2, 70, 9, 0, 1}, {3, 90, 7, 10, 0}, {4, 110, 4, 20, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        StartTwoPlayerRound();
        players[0].pairColumn = (int8_t)c.choice;
        // Moving both deadlines to the next tick closes the choice through the normal timeout
        // without pressing keys. Player 1 must close too, or player 0 would wait in HandicapChosen
        // and the later wait for PairFalling would run on.
        players[0].stepTime = players[1].stepTime = Now() + 1;
        Step();
        ASSERT_EQ(players[0].mode, HandicapChosen);
        EXPECT_EQ(seeThroughDivisor[0], c.divisor);
        EXPECT_EQ(levelRecord[0].dropSpeed, c.speed);
        EXPECT_EQ(players[0].pendingSeeThrough, c.seeThrough);
        EXPECT_EQ(players[0].readySeeThrough, c.seeThrough);
        EXPECT_EQ(levelRecord[0].hints, c.hints);
        // The starting candies fall before the first pair, which falls at the chosen speed.
        ASSERT_TRUE(StepUntilMode(0, PairFalling));
        // The count is taken when the pair begins to fall, so it shows that the whole starting
        // load landed first and that none of it was dropped twice.
        EXPECT_EQ(CountKind(0, SeeThrough), c.seeThrough);
        EXPECT_EQ(players[0].dropDelay, c.speed);
    }
}

// Fixture for the losing side. It supplies picture 303 as a plain 8 x 8 square of colour 0x444444,
// which the tests use as a mark that the game-over picture has been drawn.
class LosingTest : public MatchTest {
  protected:
    TempResourceFolder folder;
    void SetUp() override
    {
        MatchTest::SetUp();
        uint8_t rgb[8 * 8 * 3];
        memset(rgb, 0x44, sizeof rgb);
        folder.WritePNG(303, 8, 8, rgb);
    }
    // The loser's sequence up to the point where its outcome has been decided.
    void LoseRound(int loser)
    {
        // The ASSERT macros leave just this helper when they fail, not the calling test, so the
        // checks after a failed LoseRound still run and may report errors that follow from the
        // first.
        BlockSpawn(loser);
        ASSERT_TRUE(StepUntilMode(loser, Losing));
        // The test is for 242 or more because the counter can advance by two in one step when a
        // frame is late, and might jump over an exact value.
        ASSERT_TRUE(StepUntil([] { return losingCounter >= 242; }, 400));
    }
    bool GameOverShown() { return FrameAt(MakeMRect(0, 0, 8, 8)) == 0x444444u; }
};

TEST_F(LosingTest, AOnePlayerGameContinuesFourTimesThenEnds)
{
    // The player answers each continue offer with Escape ("Yes") once its box stands open.
    script::Install();
    int offers = 0;
    int32_t offerSeenAt = -1;
    bool answered = false;
    // The answer has to come from the sleep hook, since LoseRound keeps stepping through the offer
    // and has no point of its own at which to press a key. Key capture going on marks a new offer,
    // and going off rearms the hook for the next one.
    script::OnEverySleep([&] {
        if (!keyCaptureOn) {
            offerSeenAt = -1;
            return;
        }
        if (offerSeenAt < 0) {
            offerSeenAt = RawTicks();
            answered = false;
            offers++;
        }
        // Waiting 30 raw ticks gives the box time to open. The flag limits the hook to one Escape
        // per offer, so that no extra key press is left over for what follows.
        if (!answered && RawTicks() - offerSeenAt >= 30) {
            script::PressKey(SDLK_ESCAPE);
            answered = true;
        }
    });
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    // The game starts with five credits. The first loss leaves 4 after 1 offer and the fourth
    // leaves 1 after 4 offers, so offers and remaining credits add up to 5.
    for (int expected : {4, 3, 2, 1}) {
        SCOPED_TRACE(expected);
        LoseRound(0);
        EXPECT_EQ(offers, 5 - expected);
        EXPECT_EQ(dialogResult, ResultContinue);
        EXPECT_EQ(credits, expected);
        EXPECT_FALSE(showMainMenu);
        EXPECT_FALSE(GameOverShown());
        EXPECT_NE(players[0].mode, Losing) << "the level started again";
        // Cell (2, 1) is near the top where the pair appears. Finding it empty shows that the
        // blocked board was cleared for the restart and that the mode did not just change.
        EXPECT_EQ(Kind(0, 2, 1), Empty);
        EXPECT_EQ(level, 1);
    }
    // The fifth loss takes the last credit. The offer count stays at 4, and the game goes to the
    // game-over picture and the main menu instead.
    LoseRound(0);
    EXPECT_EQ(offers, 4) << "no offer once the credits are gone";
    EXPECT_EQ(credits, 0);
    EXPECT_TRUE(showMainMenu);
    EXPECT_TRUE(GameOverShown());
}

// The end of a game asks for a name when a record was won, before the game-over
// picture: the last credit lost in the one-player game, and every round lost in the
// two-player game (which can win only the best combo, and goes on afterwards).
TEST_F(LosingTest, ALostGameAsksForTheNameOfARecordFirst)
{
    struct Case {
        const char *what;
        int left, right;
        int32_t score;
        // The names expected at the top of the score list and on the best combo afterwards.
        // Grumblor and Tutorial are the holders that the resets put in, so finding one of them
        // means that record was left alone.
        const char *rank0, *holder;
        bool menu;
    };
    const Case cases[] = {
        {"one player, the last credit", Keyboard, Computer, 50000, "Ada", "Tutorial", true},
        {"two players, a combo", Keyboard, Keyboard, 90000, "Grumblor", "Ada", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerNameEntries("Ada");
        nameEntriesAnswered = 0;
        bool gameOverWhileAsked = false;
        script::OnEverySleep([&] {
            // The hook samples the frame while a titled dialog is taking keys. Or-ing the results
            // keeps a single early sight of the picture, even if later samples miss it.
            if (keyCaptureOn && dialogTitle) gameOverWhileAsked |= GameOverShown();
        });
        ResetHighScores();
        ResetBestCombo();
        pendingCombo = {};
        showMainMenu = false;
        SetUpGame(c.left, c.right);
        // A score of 900 beats the default best combo, so the two-player case has a record to
        // enter. Its round score of 90000 must not reach the score list.
        if (gameType == 2) AddComboScore(&pendingCombo, 900);
        // With a single credit left, the first loss ends the one-player game at once and no
        // continue offer comes between.
        credits = 1;
        StartRound(false);
        if (gameType == 2) {
            // A two-player round waits at the handicap choice. Making both deadlines due lets the
            // first step close the choices and the second start the play, so that the spawn can
            // then be blocked.
            for (int p = 0; p < 2; p++) players[p].stepTime = Now();
            Step(2);
        }
        players[0].score = c.score;
        LoseRound(0);
        EXPECT_EQ(nameEntriesAnswered, 1);
        EXPECT_FALSE(gameOverWhileAsked);
        EXPECT_STREQ(highScores[0].name, c.rank0);
        EXPECT_STREQ(bestCombo.name, c.holder);
        EXPECT_EQ(showMainMenu, c.menu);
        EXPECT_EQ(GameOverShown(), c.menu);
    }
}

// With the right side absent there is no continue offer: one loss takes the credits to 0 and shows
// the game-over picture.
TEST_F(LosingTest, SolitaireEndsAtTheFirstLoss)
{
    SetUpGame(Keyboard, Absent);
    StartRound(false);
    LoseRound(0);
    EXPECT_EQ(credits, 0);
    EXPECT_TRUE(showMainMenu);
    EXPECT_TRUE(GameOverShown());
}

// Credits belong to a keyboard player facing the computer. In the three other cases the loser goes
// through the same sequence but stays in Losing, with neither credits nor the menu flag touched.
TEST_F(LosingTest, OtherLosersLeaveCreditsAndTheGameAlone)
{
    struct Case {
        const char *what;
        int left, right, loser;
    };
    const Case cases[] = {
        {"two players", Keyboard, Keyboard, 0},
        {"the computer", Keyboard, Computer, 1},
        {"computers only", Computer, Computer, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUpGame(c.left, c.right);
        StartRound(false);
        if (gameType == 2) {
            for (int p = 0; p < 2; p++) players[p].stepTime = Now();
            Step(2);
        }
        int before = credits;
        LoseRound(c.loser);
        // Thirty more steps past the decision would reveal an outcome that is merely late.
        Step(30);
        EXPECT_EQ(credits, before);
        EXPECT_FALSE(showMainMenu);
        EXPECT_EQ(players[c.loser].mode, Losing);
    }
}

TEST_F(LosingTest, TheBoardFallsAwayAndIsLeftEmpty)
{
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    SetBottomRows(0, {"1.2.34", "123456", "S1S2S3"});
    BlockSpawn(0);
    ASSERT_TRUE(StepUntilMode(0, Losing));
    int32_t start = losingNextTick;
    // Column 5 is the last to start falling (at 35): a moment later it is still in sight.
    StepUntil([] { return losingCounter >= 40; });
    // Pixel column 130 lies in board column 5, which covers 120 to 143. At count 40 that column
    // has been falling for just five counts.
    EXPECT_NE(Pixel32At(boardView[0], 130, 276) & 0xFFFFFF, BackgroundColour);
    StepUntil([] { return losingCounter >= 122; });
    EXPECT_EQ(losingCounter, 122);
    // The sequence runs on the clock: reaching count 122 may take no more than 122 ticks from its
    // first due tick.
    EXPECT_LE(losingNextTick - start, 122);
    // Sampling at 6-pixel spacing puts 16 points in each 24-pixel cell, so a candy left behind is
    // hit. The top row of cells is left out.
    for (int y = 24; y < 312; y += 6)
        for (int x = 0; x < 144; x += 6)
            ASSERT_EQ(Pixel32At(boardView[0], x, y) & 0xFFFFFF, BackgroundColour) << x << "," << y;
}

TEST_F(LosingTest, ALateFrameCatchesUpTwoTicksAtATime)
{
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    BlockSpawn(0);
    ASSERT_TRUE(StepUntilMode(0, Losing));
    Step(3);
    int32_t counter = losingCounter;
    // The clock jumps 5 ticks ahead while each step adds one more. A late step handles two counts
    // and so regains one tick, which takes five steps to clear the delay: 5 x 2 + 3 x 1 = 13, the
    // 8 steps plus the 5 lost ticks.
    SetTick(Now() + 5);
    std::vector<int> steps;
    for (int k = 0; k < 8; k++) {
        Step();
        steps.push_back(losingCounter - counter);
        counter = losingCounter;
    }
    EXPECT_EQ(steps, (std::vector<int>{2, 2, 2, 2, 2, 1, 1, 1}));
}

class WinningTest : public MatchTest {
  protected:
    // A one-player round in which the computer has just lost, so the keyboard player wins
    // with the board the test laid out.
    void WinWithBoard(std::initializer_list<const char *> rows)
    {
        SetUpGame(Keyboard, Computer);
        StartRound(false);
        SetBottomRows(0, rows);
        // Idle keeps the player from acting on the laid-out board during the step in which the
        // computer loses. Putting it back to PairFalling lets the next step discover the win.
        players[0].mode = Idle;
        BlockSpawn(1);
        Step();
        ASSERT_EQ(players[1].mode, Losing);
        players[0].mode = PairFalling;
        Step();
        ASSERT_EQ(players[0].mode, Winning);
    }
};

// Repeats the steps of WinWithBoard by hand, because the sweep has to be seen on a completely
// filled board. The bottom row runs left to right, the next two right to left, and then the
// direction turns again.
TEST_F(WinningTest, TheSweepStartsAtTheBottomAndTurnsEveryTwoRows)
{
    const char *full[13];
    for (auto &row : full) row = "123456";
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    SetBoard(0, full);
    players[0].mode = Idle;
    BlockSpawn(1);
    Step();
    players[0].mode = PairFalling;
    Step();
    ASSERT_EQ(players[0].mode, Winning);
    std::vector<std::pair<int, int>> order;
    // Remembers which cells have been seen, so a cell that keeps its vaporizing look over several
    // steps enters the order once, when it first gets it.
    bool marked[6][13] = {};
    for (int k = 0; k < 20; k++) {
        Step();
        for (int c = 0; c < 6; c++)
            for (int r = 0; r < 13; r++)
                if (!marked[c][r] && Look(0, c, r) == LookVaporize) {
                    marked[c][r] = true;
                    order.push_back({c, r});
                }
    }
    const std::vector<std::pair<int, int>> expected = {
        {0, 12}, {1, 12}, {2, 12}, {3, 12}, {4, 12}, {5, 12}, {5, 11}, {4, 11}, {3, 11}, {2, 11},
        {1, 11}, {0, 11}, {5, 10}, {4, 10}, {3, 10}, {2, 10}, {1, 10}, {0, 10}, {0, 9}, {1, 9},
    };
    EXPECT_EQ(order, expected);
}

TEST_F(WinningTest, OnlySeeThroughAndColouredCellsEarnSweepPoints)
{
    WinWithBoard({"S.1...", "2S3.S.", "4S5S6S"});
    // Row 10 is the upper of the three rows laid out and column 3 is empty there, so the bomb
    // replaces no candy that would have earned points.
    boards[0].kind[CellIndex(3, 10)] = BombTop; // never stored by the rules; earns nothing
    int32_t before = players[0].score;
    // The sweep visits one cell per count, and 6 x 13 cells make 78. The board holds six
    // see-through and six coloured candies, which gives 120 + 600 = 720 points.
    ASSERT_TRUE(StepUntil([] { return winningCounter >= 78; }));
    EXPECT_EQ(players[0].score - before, 6 * 20 + 6 * 100);
    EXPECT_EQ(Kind(0, 3, 10), BombTop);
    // The marked cells pop and leave the board before the round time is written.
    ASSERT_TRUE(StepUntil([] { return winningCounter >= 139; }));
    EXPECT_EQ(CountKind(0, SeeThrough), 0);
    for (int k = 1; k <= 7; k++) EXPECT_EQ(CountKind(0, k), 0);
}

TEST_F(WinningTest, RoundTimeThenBonusAreWrittenOnTheBoard)
{
    InstallSolidFonts();
    WinWithBoard({"1....."});
    roundStartTime = roundEndTime - 754; // 12.5 seconds: 12
    ASSERT_TRUE(StepUntil([] { return winningCounter >= 141; }));
    // The mask drops the top byte, so that the comparison depends on the colour alone.
    auto at = [](int x, int y) { return Pixel32At(boardCells[0], x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(15, 72), 0xFFFF00u) << "the A label, yellow";
    EXPECT_EQ(at(26, 91), 0xFFFF00u);
    EXPECT_EQ(at(14, 80), BackgroundColour);
    EXPECT_EQ(at(24, 96), 0xFFFFFFu) << "the digits 1 and 2, one pixel closer than their width";
    EXPECT_EQ(at(36, 100), 0xFFFFFFu);
    EXPECT_EQ(at(37, 100), BackgroundColour);
    EXPECT_EQ(at(41, 100), BackgroundColour) << "the unit S sits 6 pixels on";
    EXPECT_EQ(at(42, 100), 0xFFFFFFu);
    EXPECT_EQ(at(50, 100), 0xFFFFFFu);
    EXPECT_EQ(at(51, 100), BackgroundColour);
    EXPECT_EQ(at(15, 144), BackgroundColour) << "no bonus yet";
    int32_t before = players[0].score;
    ASSERT_TRUE(StepUntil([] { return winningCounter >= 200; }));
    // The counter already reads 200 here, but the score has not moved; the following step acts on
    // that value and pays the bonus. Twelve seconds at level 1 earn 10000.
    EXPECT_EQ(players[0].score, before) << "the bonus comes at step 200";
    Step();
    EXPECT_EQ(players[0].score - before, 10000);
    EXPECT_EQ(at(15, 144), 0xFFFF00u) << "the B label";
    // "10000": five digits from x 24, each starting 6 pixels after the last, then P.
    EXPECT_EQ(at(54, 170), 0xFFFFFFu);
    // The fifth digit starts at 24 + 4 x 6 = 48 and ends at 54. Pixels 55 to 59 are the gap before
    // the P at 60, the same spacing as before the S of the round time.
    EXPECT_EQ(at(55, 170), BackgroundColour);
    EXPECT_EQ(at(59, 170), BackgroundColour);
    EXPECT_EQ(at(60, 170), 0xFFFFFFu);
}

TEST_F(WinningTest, TheTimeBonusCountsWholeSeconds)
{
    // The cases sit on both sides of each limit. 654 ticks are 10 whole seconds and earn 30000,
    // while 660 are 11 and earn 10000; the later limits are 20, 30, 45, 60, 80, 100 and 120
    // seconds. In game type 1 the bonus is multiplied by the level, so 654 ticks at level 3 give
    // 90000.
    struct Case {
        int32_t ticks;
        int gameType, level;
        int32_t bonus;
    };
    const Case cases[] = {
        {654, 2, 1, 30000}, {660, 2, 1, 10000}, {1259, 2, 1, 10000}, {1260, 2, 1, 5000},
        {1859, 2, 1, 5000}, {1860, 2, 1, 4000}, {2759, 2, 1, 4000}, {2760, 2, 1, 3000},
        {3659, 2, 1, 3000}, {3660, 2, 1, 2000}, {4859, 2, 1, 2000}, {4860, 2, 1, 1000},
        {6059, 2, 1, 1000}, {6060, 2, 1, 500},  {7259, 2, 1, 500},  {7260, 2, 1, 0},
        {654, 1, 3, 90000}, {660, 1, 12, 120000}, {654, 2, 7, 30000}, {0, 0, 5, 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ticks);
        gameType = c.gameType;
        level = c.level;
        roundStartTime = -300; // the difference is what counts, across zero too
        roundEndTime = roundStartTime + c.ticks;
        // Starting from 1000 shows that the bonus is added to the score and does not replace it.
        players[1].score = 1000;
        AwardTimeBonus(1);
        EXPECT_EQ(players[1].score, 1000 + c.bonus);
    }
}

TEST_F(WinningTest, TheKeyboardWinnerGoesToTheNextLevelWithItsScore)
{
    WinWithBoard({"1S...."});
    // The level is changed after the win but before the bonus is worked out. The 100 ticks count
    // as one second, so the bonus is 30000 x 4, on top of 120 from sweeping one candy of each
    // sort.
    level = 4;
    roundStartTime = roundEndTime - 100;
    int32_t before = players[0].score;
    ASSERT_TRUE(StepUntil([] { return players[0].mode != Winning; }, 400));
    EXPECT_EQ(level, 5);
    EXPECT_EQ(players[0].mode, Ready);
    EXPECT_EQ(players[0].score, before + 120 + 30000 * 4);
    // The carried score also becomes the start score of the new round, while the computer's score
    // begins again at 0.
    EXPECT_EQ(players[0].roundStartScore, players[0].score);
    EXPECT_EQ(players[1].score, 0);
    EXPECT_EQ(levelRecord[1].artSet, LevelTable[5].artSet);
    EXPECT_GE(Now() - roundEndTime, 280);
}

TEST_F(WinningTest, WinningLevelTwelveEndsTheLadderWithNoRoundAtThirteen)
{
    AnswerNameEntries("Ida");
    WinWithBoard({"1....."});
    // Level 12 is the last rung. The counter still moves on to 13, but the mode stays Winning and
    // the round start time does not change, which shows that no new round began.
    level = 12;
    players[0].score = 39000;
    int32_t started = roundStartTime;
    ASSERT_TRUE(StepUntil([] { return showMainMenu; }, 400));
    // The high-score check before the ending.
    EXPECT_EQ(nameEntriesAnswered, 1);
    EXPECT_STREQ(highScores[0].name, "Ida");
    EXPECT_GE(highScores[0].score, 40000);
    EXPECT_EQ(level, 13);
    EXPECT_EQ(players[0].mode, Winning);
    EXPECT_EQ(roundStartTime, started);
}

TEST_F(WinningTest, AComputerThatWinsNeverStartsTheNextRound)
{
    SetUpGame(Computer, Computer);
    StartRound(false);
    BlockSpawn(0);
    ASSERT_TRUE(StepUntilMode(1, Winning));
    int32_t started = roundStartTime;
    // Six hundred steps go far beyond count 280, after which a keyboard winner would get its next
    // round, so a delayed start would show up here.
    Step(600);
    EXPECT_GT(winningCounter, 280) << "long past the step that starts a round for a human";
    EXPECT_EQ(players[1].mode, Winning);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(roundStartTime, started);
    EXPECT_FALSE(showMainMenu);
}

} // namespace
