// test_turn.cpp -- whole turns on both boards, driven by keys and the clock from spawn to the next Ready.
#include <gtest/gtest.h>

#include <string>

#include "game/gravity.h"
#include "game_fixture.h"
#include "video/keyboard.h"

namespace {

class TurnTest : public GameTest {
  protected:
    std::string kindAtReady[2], lookAtReady[2];
    int framesToReady[2] = {-1, -1};

    // Frames until both players have come back to Ready, noting each board as it gets there.
    void PlayUntilBothReady(int limit)
    {
        for (int k = 0; k < limit && (framesToReady[0] < 0 || framesToReady[1] < 0); k++) {
            Frame();
            for (int p = 0; p < 2; p++) {
                if (framesToReady[p] >= 0 || players[p].mode != Ready) continue;
                framesToReady[p] = k;
                kindAtReady[p] = KindRows(p);
                lookAtReady[p] = LookRows(p);
            }
        }
    }
    void Press(SDL_Scancode a, SDL_Scancode b)
    {
        keys[a] = keys[b] = 1;
        Frame();
        keys[a] = keys[b] = 0;
        Frame();
    }
};

TEST_F(TurnTest, AScriptedTurnOnBothBoards)
{
    const char *left[13] = {"......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "......", "......", "2.....", "21.4.."};
    const char *right[13] = {"......", "......", "......", "......", "......", "......", "......",
                             "......", "......", "......", "....1.", "...22.", "..431."};
    SetBoard(0, left);
    SetBoard(1, right);
    for (int p = 0; p < 2; p++) {
        UpdateConnections(p);
        players[p].nextPivotKind = 1;
        players[p].nextSatelliteKind = 4;
        players[p].nextIsCrazy = 0;
    }
    Frame(); // both spawn
    ASSERT_EQ(players[0].mode, PairFalling);
    ASSERT_EQ(players[1].mode, PairFalling);
    Press(SDL_SCANCODE_A, SDL_SCANCODE_RIGHT); // left board to column 1, right board to column 3
    Press(SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN);
    Press(SDL_SCANCODE_S, SDL_SCANCODE_UNKNOWN); // the left satellite turns to the right
    keys[SDL_SCANCODE_X] = keys[SDL_SCANCODE_DOWN] = 1;
    PlayUntilBothReady(600);
    ASSERT_GE(framesToReady[0], 0);
    ASSERT_GE(framesToReady[1], 0);

    // Left: the pivot stays on the stack, the satellite drops from row 10 into row 11.
    EXPECT_EQ(kindAtReady[0], "......\n......\n......\n......\n......\n......\n......\n"
                              "......\n......\n......\n1.....\n24....\n21.4..\n");
    EXPECT_EQ(lookAtReady[0], "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
                              "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
                              "4 0 0 0 0 0\n1 0 0 0 0 0\n");
    // Right: the upright pair lands on column 3 and joins the 1 to its right.
    EXPECT_EQ(kindAtReady[1], "......\n......\n......\n......\n......\n......\n......\n"
                              "......\n......\n...4..\n...11.\n...22.\n..431.\n");
    EXPECT_EQ(lookAtReady[1], "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
                              "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 2 8 0\n"
                              "0 0 0 2 8 0\n0 0 0 0 0 0\n");
    // The left board's satellite fell a row and bounced, so it settled later.
    EXPECT_GT(framesToReady[0], framesToReady[1]);
    EXPECT_EQ(players[0].score, 0);
    EXPECT_EQ(players[1].score, 0);
}

} // namespace
