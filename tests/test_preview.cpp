// test_preview.cpp -- the next-pair preview: pictures of the resting pair, the wobble, the hand-over of a new pair.
#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"
#include "opponent/preview.h"
#include "screens/match.h"
#include "support.h"
#include "video/present.h"

namespace {

const uint32_t BackdropColour = 0x506070;

class PreviewTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        TempResourceFolder folder;
        std::vector<uint8_t> rgb(32 * 72 * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = 0x50;
            rgb[i + 1] = 0x60;
            rgb[i + 2] = 0x70;
        }
        folder.WritePNG(1002, 32, 72, rgb.data());
        InitPreview();
        for (int p = 0; p < 2; p++) showNextPair[p] = 1;
    }
    void TearDown() override
    {
        SDL_FreeSurface(previewSurface);
        SDL_FreeSurface(nextPairBackdrop);
        previewSurface = nextPairBackdrop = nullptr;
        GameTest::TearDown();
    }
    // A pixel of player p's box on the frame, (y, x) from the box's top-left.
    uint32_t BoxPixel(int player, int y, int x) const
    {
        return Pixel32At(FrameSurface, nextPairRect[player].left + x, nextPairRect[player].top + y) & 0xFFFFFF;
    }
    void SetNext(int player, int pivot, int satellite, bool bomb, bool crazy)
    {
        PlayerState &s = players[player];
        s.nextPivotKind = (uint8_t)pivot;
        s.nextSatelliteKind = (uint8_t)satellite;
        s.nextIsBomb = bomb;
        s.nextIsCrazy = crazy;
    }
};

// Sprite centres in the resting box: the satellite's cell at (22, 4), the pivot's 24 lower.
enum { SatelliteY = 34, PivotY = 58, CentreX = 16 };

TEST_F(PreviewTest, PlacedBesideTheBoardsAtStartUp)
{
    EXPECT_EQ(nextPairRect[0].bottom - nextPairRect[0].top, 72);
    EXPECT_EQ(nextPairRect[0].right - nextPairRect[0].left, 32);
    // The places the loading sequence leaves them at.
    EXPECT_EQ(nextPairRect[0].top, 102);
    EXPECT_EQ(nextPairRect[0].left, 276);
    EXPECT_EQ(nextPairRect[1].left, 328);
}

TEST_F(PreviewTest, RestingPictures)
{
    struct Case {
        const char *name;
        int pivot, satellite;
        bool bomb, crazy;
        int satelliteStep, pivotStep;
        int satellitePicture, pivotPicture;
    };
    const Case cases[] = {
        {"at rest", 5, 3, false, false, 0, 0, 0, 0},
        {"squashed by the wobble", 5, 3, false, false, 1, 3, 17, 18},
        {"the bomb never wobbles", BombBottom, BombTop, true, false, 1, 3, 0, 0},
        {"a Crazy Zorad pivot shows its picture, its satellite wobbles", 2, 4, false, true, 1, 1, 17, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetNext(1, c.pivot, c.satellite, c.bomb, c.crazy);
        wobbleStep[1][0] = c.satelliteStep;
        wobbleStep[1][1] = c.pivotStep;
        DrawPreview(1);
        EXPECT_EQ(BoxPixel(1, SatelliteY, CentreX), SheetColour(c.satellite, c.satellitePicture));
        EXPECT_EQ(BoxPixel(1, PivotY, CentreX), SheetColour(c.pivot, c.pivotPicture));
        EXPECT_EQ(BoxPixel(1, 1, 1), BackdropColour);
    }
}

TEST_F(PreviewTest, ShadowFallsRightAndDown)
{
    SetNext(0, 5, 3, false, false);
    DrawPreview(0);
    EXPECT_EQ(BoxPixel(0, SatelliteY, 2), BackdropColour); // left of the sprite: untouched
    uint32_t halo = BoxPixel(0, SatelliteY, 29);            // right of the sprite: darkened
    EXPECT_LT(halo & 0xFF, BackdropColour & 0xFF);
    EXPECT_LT((halo >> 16) & 0xFF, (BackdropColour >> 16) & 0xFF);
}

TEST_F(PreviewTest, NothingDrawnWhenHiddenOrNoPlayer)
{
    SetNext(0, 5, 3, false, false);
    showNextPair[0] = 0;
    DrawPreview(0);
    EXPECT_EQ(BoxPixel(0, SatelliteY, CentreX), FrameColour);
    showNextPair[0] = 1;
    players[0].control = Absent;
    DrawPreview(0);
    EXPECT_EQ(BoxPixel(0, SatelliteY, CentreX), FrameColour);
}

TEST_F(PreviewTest, WobbleRunsEightPicturesTwoTicksApartThenRests)
{
    SetNext(0, 5, 3, false, false);
    int32_t start = tick;
    wobbleStep[0][0] = wobbleStep[0][1] = 0;
    wobbleTime[0][0] = start;
    wobbleTime[0][1] = start + 100000; // the pivot keeps still
    std::vector<int> pictures, ticks;
    for (int k = 0; k < 20; k++) {
        int before = wobbleStep[0][0];
        SetTick(tick + 1);
        AnimatePreview(0);
        if (wobbleStep[0][0] != before) {
            ticks.push_back(tick - start);
            pictures.push_back((int)(BoxPixel(0, SatelliteY, CentreX) >> 8 & 0xFF) / 8);
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(pictures, (std::vector<int>{17, 0, 18, 0, 17, 0, 18, 0}));
    EXPECT_EQ(wobbleStep[0][0], 0);
    EXPECT_GE(wobbleTime[0][0], start + 14 + 40);
    EXPECT_LE(wobbleTime[0][0], start + 14 + 119);
}

TEST_F(PreviewTest, HandOverStartsOnTheSpawnTickAndDrawsStepsElevenToSeventeen)
{
    // Leaving pair: satellite 3, pivot 5 (a Crazy Zorad); arriving pair: 6 over 1.
    SetNext(0, 5, 3, false, true);
    players[1].control = Absent;
    players[1].mode = Idle;
    Frame(); // the spawn takes the shown pair; the preview does not draw on this tick
    ASSERT_EQ(players[0].mode, PairFalling);
    EXPECT_EQ(wobbleStep[0][0], 10);
    EXPECT_EQ(wobbleTime[0][0], tick);
    EXPECT_EQ(handOverPivotKind[0], 5);
    EXPECT_EQ(handOverSatelliteKind[0], 3);
    SetNext(0, 1, 6, false, false);
    // The offsets of the leaving and the arriving pair by drawn step.
    const int leaving[7] = {18, 15, 8, -6, -26, -46, -66};
    const int arriving[7] = {66, 48, 36, 29, 26, 24, 23};
    for (int step = 11; step <= 17; step++) {
        SCOPED_TRACE(step);
        Frame();
        ASSERT_EQ(wobbleStep[0][0], step);
        int leave = leaving[step - 11], arrive = arriving[step - 11];
        EXPECT_EQ(BoxPixel(0, arrive, CentreX), SheetColour(6, 0));
        if (arrive + 24 < 72) {
            EXPECT_EQ(BoxPixel(0, arrive + 24, CentreX), SheetColour(1, 0));
        }
        // The leaving pair where the arriving one does not cover it.
        if (leave >= -12) {
            EXPECT_EQ(BoxPixel(0, leave + 12, CentreX), SheetColour(3, 0));
        }
        if (leave + 36 >= 0 && leave + 36 < arrive) {
            EXPECT_EQ(BoxPixel(0, leave + 36, CentreX), SheetColour(5, 26));
        }
    }
    Frame(); // step 18: the new pair at rest
    EXPECT_EQ(wobbleStep[0][0], 0);
    EXPECT_EQ(BoxPixel(0, SatelliteY, CentreX), SheetColour(6, 0));
    EXPECT_EQ(BoxPixel(0, PivotY, CentreX), SheetColour(1, 0));
    EXPECT_GT(wobbleTime[0][0], tick - 1);
    EXPECT_LT(wobbleTime[0][0], tick + 60);
}

TEST_F(PreviewTest, HiddenPreviewDrawsNoHandOver)
{
    showNextPair[0] = 0;
    SetNext(0, 5, 3, false, false);
    players[1].control = Absent;
    players[1].mode = Idle;
    Frames(10);
    EXPECT_EQ(wobbleStep[0][0], 0); // the hand-over ran its course
    for (int y = 0; y < 72; y += 6) EXPECT_EQ(BoxPixel(0, y, CentreX), FrameColour) << y;
}

} // namespace
