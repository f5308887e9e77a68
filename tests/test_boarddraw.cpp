// test_boarddraw.cpp -- board surfaces to the frame, the dirty map, pair drawing, idle animations, the losing fall.
#include <gtest/gtest.h>

#include "game/draw.h"
#include "game/idle.h"
#include "game/losingfall.h"
#include "game/pair.h"
#include "game/pairdraw.h"
#include "game/statemachine.h"
#include "game_fixture.h"
#include "screens/match.h"
#include "support.h"
#include "video/present.h"

namespace {

class BoardDrawTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PresentBoard(0); // the round start's full redraw goes out first
        PresentBoard(1);
        SDL_FillRect(FrameSurface, nullptr, FrameColour);
    }
    // The frame pixel at (x, y) of board cell (c, r); row 1 is the top of boardRect.
    uint32_t FrameAt(int player, int c, int r, int x = 5, int y = 5)
    {
        return Pixel32At(FrameSurface, boardRect[player].left + 24 * c + x,
                         boardRect[player].top + 24 * (r - 1) + y) & 0xFFFFFF;
    }
    void MarkView(int player, int c, int r, uint32_t colour)
    {
        SetPixel32(boardView[player], 24 * c + 5, 24 * r + 5, colour);
    }
    void Dirty(int player, int c, int r)
    {
        MRect cell = CellRect(c, r);
        InvalidateBoardRect(player, &cell);
    }
};

TEST_F(BoardDrawTest, TheHiddenRowNeverReachesTheFrame)
{
    boards[0].kind[CellIndex(2, 0)] = 3;
    RedrawCell(0, 2, 0);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 2, 0), FrameColour); // above the board
    EXPECT_EQ(FrameAt(0, 2, 1), FrameColour); // nothing copied at all
    // A pair half in the hidden row shows only its part below the top edge.
    PutPair(0, 2, 0, 0, 4, 5);
    players[0].halfStep = 1;
    DrawPair(0, PairFallingAnimation);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 2, 1, 5, 2), SheetColour(4, 0)); // pivot drawn at y 12..36
    EXPECT_EQ(FrameAt(0, 3, 1, 5, 2), SheetColour(5, 0));
    EXPECT_EQ(FrameAt(0, 2, 1, 5, -2), FrameColour);
}

TEST_F(BoardDrawTest, AnAbsentOrHiddenBoardIsNeverPresented)
{
    players[0].control = Absent;
    RedrawBoard(0);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 3, 6), FrameColour);
    players[0].control = Keyboard;
    showBoard[0] = 0;
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 3, 6), FrameColour);
    showBoard[0] = 1;
    PresentBoard(0); // the marks were kept
    EXPECT_EQ(FrameAt(0, 3, 6), BackgroundColour);
}

TEST_F(BoardDrawTest, TheUnionOfDirtyCellsGoesOutWholeAndNothingElse)
{
    MarkView(0, 1, 3, 0xABCDEF); // clean, but between the two dirty cells
    MarkView(0, 5, 8, 0x123456); // clean and outside
    Dirty(0, 0, 2);
    Dirty(0, 3, 5);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 1, 3), 0xABCDEFu);
    EXPECT_EQ(FrameAt(0, 5, 8), FrameColour);
    EXPECT_EQ(FrameAt(0, 3, 5), BackgroundColour);
    EXPECT_EQ(FrameAt(0, 4, 5), FrameColour); // right of the union
    // The marks are cleared: presenting again copies nothing.
    MarkView(0, 0, 2, 0x0F0F0F);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 0, 2), BackgroundColour);
}

TEST_F(BoardDrawTest, InvalidationClampsToTheBoard)
{
    MarkView(0, 0, 1, 0x111111);
    MarkView(0, 1, 1, 0x222222);
    MarkView(0, 0, 2, 0x333333);
    MRect r = MakeMRect(30, -30, 40, 10); // reaches into cell (0, 1) only
    InvalidateBoardRect(0, &r);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 0, 1), 0x111111u);
    EXPECT_EQ(FrameAt(0, 1, 1), FrameColour);
    EXPECT_EQ(FrameAt(0, 0, 2), FrameColour);
}

// Gathered copies restore exactly the pixels the same copies one by one would: a view
// scribbled all over, a set of overlapping, touching and clipped rectangles, then the
// view compared pixel by pixel with a copy restored the plain way.
TEST_F(BoardDrawTest, GatheredCopiesRestoreExactlyWhatCopiesOneByOneWould)
{
    for (int y = 0; y < BoardPixelHeight; y++)
        for (int x = 0; x < BoardPixelWidth; x++)
            SetPixel32(boardCells[0], x, y, (uint32_t)(x * 977 + y * 131) & 0xFFFFFF);
    MRect rects[] = {
        MakeMRect(10, 10, 34, 34),   MakeMRect(20, 30, 44, 54),  MakeMRect(0, 60, 24, 64),
        MakeMRect(100, 63, 124, 65), MakeMRect(200, 120, 224, 160), // past the right edge
        MakeMRect(-10, -10, 5, 5),   MakeMRect(300, 0, 330, 144),  // past the top, the bottom
        MakeMRect(50, 127, 51, 129), MakeMRect(60, 64, 61, 128),   // across the 64-pixel words
    };
    SDL_Surface *expected = MakeSurface32(BoardPixelWidth, BoardPixelHeight, 0);
    for (int y = 0; y < BoardPixelHeight; y++)
        for (int x = 0; x < BoardPixelWidth; x++) {
            uint32_t scribble = (uint32_t)(x * 7 + y * 5000) & 0xFFFFFF;
            SetPixel32(boardView[0], x, y, scribble);
            SetPixel32(expected, x, y, scribble);
        }
    SDL_Surface *view = boardView[0];
    boardView[0] = expected;
    for (const MRect &r : rects) CopyToView(0, &r);
    boardView[0] = view;
    for (const MRect &r : rects) GatherCopyToView(0, &r);
    EXPECT_NE(Pixel32At(boardView[0], 12, 12), Pixel32At(expected, 12, 12)) << "not before the flush";
    FlushCopiesToView(0);
    int differing = 0;
    for (int y = 0; y < BoardPixelHeight; y++)
        for (int x = 0; x < BoardPixelWidth; x++)
            differing += Pixel32At(boardView[0], x, y) != Pixel32At(expected, x, y);
    EXPECT_EQ(differing, 0);
    // The covered cells go to the frame; a second flush has nothing left to copy.
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 1, 1, 16, 6), Pixel32At(boardView[0], 40, 30) & 0xFFFFFF);
    SetPixel32(boardView[0], 12, 12, 0x010101);
    FlushCopiesToView(0);
    EXPECT_EQ(Pixel32At(boardView[0], 12, 12) & 0xFFFFFF, 0x010101u);
    SDL_FreeSurface(expected);
}

TEST_F(BoardDrawTest, CellsShowTheirLookAndSeeThroughCandiesBlendIntoTheBackground)
{
    boards[0].kind[CellIndex(1, 4)] = 2;
    boards[0].look[CellIndex(1, 4)] = 5;
    boards[0].kind[CellIndex(2, 4)] = 6;
    boards[0].look[CellIndex(2, 4)] = 30; // bouncing: picture 0
    boards[0].kind[CellIndex(3, 4)] = SeeThrough;
    RedrawBoard(0);
    PresentBoard(0);
    EXPECT_EQ(FrameAt(0, 1, 4), SheetColour(2, 5));
    EXPECT_EQ(FrameAt(0, 2, 4), SheetColour(6, 0));
    // The weight map (row 10 of the sheet) mixes the background and the see-through picture.
    uint32_t mixed = FrameAt(0, 3, 4);
    EXPECT_NE(mixed, BackgroundColour);
    EXPECT_NE(mixed, SheetColour(SeeThrough, 0));
}

TEST_F(BoardDrawTest, ThePairIsDrawnWhereItStandsAndTrailsAMove)
{
    PutPair(0, 2, 6, 0, 3, 4);
    players[0].shadowOffset = 0;
    DrawPair(0, PairFallingAnimation);
    EXPECT_EQ(Pixel32At(boardView[0], 48 + 12, 144 + 12) & 0xFFFFFF, SheetColour(3, 0));
    EXPECT_EQ(Pixel32At(boardView[0], 72 + 12, 144 + 12) & 0xFFFFFF, SheetColour(4, 0));
    MovePairRight(0);
    // Five ticks of trailing: 12, 6, 3, 2, 1 pixels behind the new column.
    EXPECT_EQ(Pixel32At(boardView[0], 72 - 12 + 1, 144 + 12) & 0xFFFFFF, SheetColour(3, 0));
    EXPECT_EQ(Pixel32At(boardView[0], 72 + 24 - 12, 144 + 12) & 0xFFFFFF, SheetColour(4, 0));
    int trail[5];
    for (int k = 0; k < 5; k++) {
        SetTick(tick + 1);
        AnimatePair(0, PairFallingAnimation);
        trail[k] = 0;
        while (trail[k] < 24 && (Pixel32At(boardView[0], 72 - trail[k] - 1, 144 + 12) & 0xFFFFFF) == SheetColour(3, 0))
            trail[k]++;
    }
    EXPECT_EQ(trail[0], 6);
    EXPECT_EQ(trail[1], 3);
    EXPECT_EQ(trail[2], 2);
    EXPECT_EQ(trail[3], 1);
    EXPECT_EQ(trail[4], 0);
    // Nothing of the old drawing is left behind.
    EXPECT_EQ(Pixel32At(boardView[0], 48 + 2, 144 + 12) & 0xFFFFFF, BackgroundColour);
}

TEST_F(BoardDrawTest, SwingOffsetsRoundTheArcAndRestOnTheCellOffsets)
{
    for (int rotation = 0; rotation < 4; rotation++) {
        int dc, dr;
        SatelliteOffset(rotation, &dc, &dr);
        SwingOffset o = SwingOffsetFor(rotation, 0);
        EXPECT_EQ(o.h, 24 * dc) << rotation;
        EXPECT_EQ(o.v, 24 * dr) << rotation;
    }
    struct Case {
        int rotation, step, h, v;
    } cases[] = {
        {0, 3, 21, -12},  // 30 degrees back from the right: 20.78, -12
        {1, 3, 12, 21},   // 60 degrees
        {0, 5, 8, -23},   // -70: 8.21, -22.55
        {1, 10, 4, -24},  // -80 degrees, half a turn back: 4.17, -23.64
        {2, 3, -21, 12},  // negated rotation 0
        {3, 5, -23, -8},  // negated rotation 1 at 20 degrees: 22.55, 8.21
    };
    for (const Case &c : cases) {
        SwingOffset o = SwingOffsetFor(c.rotation, c.step);
        EXPECT_EQ(o.h, c.h) << c.rotation << " " << c.step;
        EXPECT_EQ(o.v, c.v) << c.rotation << " " << c.step;
    }
}

TEST_F(BoardDrawTest, IdleAnimationsLeaveBouncingColumnsAlone)
{
    SetBottomRows(0, {"111111", "222222", "333333", "444444", "555555", "S66666"});
    players[0].columnBounce[2] = 5;
    boards[0].look[CellIndex(2, 8)] = 23;
    boards[0].look[CellIndex(3, 8)] = 24;
    for (int c = 0; c < 6; c++) boards[0].overlay[CellIndex(c, 9)] = 0x26;
    players[0].blinkTime = tick;
    BlinkCandies(0);
    EXPECT_EQ(Look(0, 2, 8), 23); // bouncing column: left alone
    EXPECT_EQ(Look(0, 3, 8), 0);  // blink over
    FadeOverlays(0);
    EXPECT_EQ(boards[0].overlay[CellIndex(2, 9)], 0x16); // strength drops everywhere
    EXPECT_EQ(boards[0].overlay[CellIndex(4, 9)], 0x16);
    for (int k = 0; k < 3; k++) FadeOverlays(0);
    EXPECT_EQ(boards[0].overlay[CellIndex(4, 9)], 0x06); // and stops at 0
}

TEST_F(BoardDrawTest, BlinksTouchOnlyRestingColouredCandies)
{
    const char *rows[13] = {"SSSSSS", "SSSSSS", "SSSSSS", "SSSSSS", "SSSSSS", "SSSSSS", "SSSSSS",
                            "SSSSSS", "SSSSSS", "SSSSSS", "SSSSSS", "SSSSSS", "SSSSS1"};
    SetBoard(0, rows);
    boards[0].look[CellIndex(5, 12)] = 3;
    int blinks = 0;
    for (int k = 0; k < 200; k++) {
        players[0].blinkTime = tick;
        BlinkCandies(0);
        for (int i = 0; i < BoardCells; i++) blinks += boards[0].look[i] == 23 || boards[0].look[i] == 24;
    }
    EXPECT_EQ(blinks, 0); // see-through candies never blink; a connected candy neither
    boards[0].look[CellIndex(5, 12)] = 0;
    for (int k = 0; k < 300 && blinks == 0; k++) {
        int32_t before = tick;
        players[0].blinkTime = before;
        BlinkCandies(0);
        int step = players[0].blinkTime - before;
        EXPECT_TRUE(step == 15 || step == 80) << step;
        blinks += Look(0, 5, 12) == 23 || Look(0, 5, 12) == 24;
    }
    EXPECT_EQ(blinks, 1);
}

TEST_F(BoardDrawTest, TheShimmerRunsSixFramesTwoTicksApartThenPausesTwoSeconds)
{
    shimmerTime[0] = tick;
    shimmerFrame[0] = 0;
    int times[7];
    for (int k = 0; k < 6; k++) {
        SetTick(shimmerTime[0]);
        ShimmerSeeThrough(0);
        times[k] = shimmerTime[0] - tick;
    }
    EXPECT_EQ(times[0], 2);
    EXPECT_EQ(times[4], 2);
    EXPECT_EQ(times[5], 120); // after frame 5 it wraps to 0 and rests
    EXPECT_EQ(shimmerFrame[0], 0);
}

TEST_F(BoardDrawTest, HintGlowPulsesTowardTheCandyColour)
{
    EXPECT_EQ(HintGlowWeight(0), 0);
    EXPECT_EQ(HintGlowWeight(15), 128);
    for (int phase = 1; phase < 30; phase++) {
        if (phase <= 15)
            EXPECT_GT(HintGlowWeight(phase), HintGlowWeight(phase - 1)) << phase;
        else
            EXPECT_LT(HintGlowWeight(phase), HintGlowWeight(phase - 1)) << phase;
    }
    boards[0].kind[CellIndex(0, 12)] = 1;
    boards[0].hint[CellIndex(0, 12)] = 1;
    players[0].hintGlowTime = tick;
    for (int k = 0; k < 40; k++) {
        SetTick(players[0].hintGlowTime);
        GlowHints(0);
    }
    uint32_t glowing = Pixel32At(boardCells[0], 5, 24 * 12 + 5) & 0xFFFFFF;
    EXPECT_NE(glowing, SheetColour(1, 0));
}

TEST_F(BoardDrawTest, TheOverlayFadeRunsOnlyWhileThePairFallsAndCatchesUp)
{
    LeaveOutPlayer1();
    boards[0].kind[CellIndex(0, 12)] = 1;
    boards[0].overlay[CellIndex(0, 12)] = 0xF6;
    Frame(); // spawn: not falling yet at the fade check
    EXPECT_EQ(boards[0].overlay[CellIndex(0, 12)], 0xF6);
    players[0].fadeTime = tick - 500; // lagging after a long chain
    Frames(4);
    EXPECT_EQ(boards[0].overlay[CellIndex(0, 12)], 0xB6); // one step per frame
}

TEST_F(BoardDrawTest, LosingColumnsStartInTurnAndAccelerate)
{
    boards[0].kind[CellIndex(2, 12)] = 3;
    losingCounter = 0;
    ResetLosingFall(0);
    LosingFall(0, 1);
    EXPECT_FLOAT_EQ(LosingFallPosition(0, 2), 0.1f + (0.1f / 12.0f + 0.7f));
    EXPECT_FLOAT_EQ(LosingFallPosition(0, 3), 0.1f); // starts at 7
    losingCounter = 7;
    LosingFall(0, 2);
    EXPECT_GT(LosingFallPosition(0, 3), 0.1f);
    EXPECT_FLOAT_EQ(LosingFallPosition(0, 0), 0.1f); // starts at 28
    for (int k = 0; k < 200; k++) LosingFall(0, 2);
    EXPECT_GE(LosingFallPosition(0, 2), 312.0f);
    // The column has slid out: the board's bottom cell shows the background on the view.
    EXPECT_EQ(Pixel32At(boardView[0], 48 + 5, 24 * 12 + 5) & 0xFFFFFF, BackgroundColour);
}

} // namespace
