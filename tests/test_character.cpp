// test_character.cpp -- the opponent character: its modes and faces, talking and flinching, glows and the danger pulse.
#include <gtest/gtest.h>

#include <vector>

#include "game/idle.h"
#include "game/seethrough.h"
#include "game_fixture.h"
#include "opponent/character.h"
#include "screens/match.h"
#include "support.h"
#include "video/present.h"

namespace {

enum { ArtSet = 3, Size = 64 };

// Frame f of the test sheet is one colour; the masks are set in the left half of
// every cell and clear in the right half.
uint32_t FrameColourOf(int f) { return (uint32_t)(16 * f) << 16 | 0x4020; }

// Gives each of the fifteen frames its own flat colour, so a single portrait pixel tells which
// frame was composed. The sheets go through a temporary resource folder and StartCharacter, so
// loading is exercised along with the animation.
class CharacterTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        TempResourceFolder folder;
        // Three bytes per pixel for both sheets: the pictures are one row of fifteen 64-pixel
        // cells, the masks three such rows, one per glow layer row checked below.
        std::vector<uint8_t> sheet(15 * Size * Size * 3), masks(15 * Size * 3 * Size * 3);
        for (int y = 0; y < Size; y++)
            for (int x = 0; x < 15 * Size; x++) {
                // Integer division gives the frame: x = 130 lies in frame 2, whose colour is
                // 0x204020. Frame 14 gives 0xE0 in red, so the top byte never overflows.
                uint32_t c = FrameColourOf(x / Size);
                uint8_t *p = &sheet[(y * 15 * Size + x) * 3];
                p[0] = (uint8_t)(c >> 16);
                p[1] = (uint8_t)(c >> 8);
                p[2] = (uint8_t)c;
            }
        for (int y = 0; y < 3 * Size; y++)
            for (int x = 0; x < 15 * Size; x++) {
                uint8_t grey = x % Size < Size / 2 ? 0 : 255; // black is set
                for (int k = 0; k < 3; k++) masks[(y * 15 * Size + x) * 3 + k] = grey;
            }
        folder.WritePNG(5000 + ArtSet, 15 * Size, Size, sheet.data());
        folder.WritePNG(5100 + ArtSet, 15 * Size, 3 * Size, masks.data());
        InitCharacter();
        // The colour is black, which never tints, so both glow layers stay invisible unless a test
        // sets its own.
        for (int i = 0; i < 2; i++) levelRecord[1].portraitGlow[i] = {0, 0, 0, 0, 1};
        // Nonzero on purpose: StartCharacter has to bring both back to 0, and the start test could
        // not see that if they were 0 already.
        characterState[0] = characterState[1] = 2;
        StartCharacter(ArtSet);
    }
    void TearDown() override
    {
        // The pointers are cleared as well as freed, so nothing that runs after this test can
        // reach a dead surface through these globals.
        SDL_Surface **made[] = {&portraitSurface, &characterSheet, &glowMaskSheet};
        for (SDL_Surface **s : made) {
            SDL_FreeSurface(*s);
            *s = nullptr;
        }
        GameTest::TearDown();
    }
    void Animate(int ticks)
    {
        // The clock moves before each call, one tick at a time, so a step that is due at the
        // current tick happens on the first pass, at tick + 1.
        for (int k = 0; k < ticks; k++) {
            SetTick(tick + 1);
            AnimateCharacter();
        }
    }
    // Portrait pixels on the frame: inside the masks (left half) and outside.
    uint32_t Masked() const { return Pixel32At(FrameSurface, portraitRect.left + 10, portraitRect.top + 30) & 0xFFFFFF; }
    // Column 50 of the 64-pixel cell is in the right half, where the masks are clear, so no glow
    // or danger tint may change it.
    uint32_t Unmasked() const { return Pixel32At(FrameSurface, portraitRect.left + 50, portraitRect.top + 30) & 0xFFFFFF; }
    // Modes wait far in the future, so only the glows step.
    void HoldMode() { characterTime = tick + 100000; }
};

TEST_F(CharacterTest, PulseTables)
{
    struct Case {
        int phase, weak, medium, strong;
    };
    const Case cases[] = {{0, 0, 0, 0}, {15, 96, 128, 192}, {29, 1, 1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(pulseWeak[c.phase], c.weak);
        EXPECT_EQ(pulseMedium[c.phase], c.medium);
        EXPECT_EQ(pulseStrong[c.phase], c.strong);
    }
    for (int k = 0; k < 30; k++) {
        EXPECT_EQ(pulseMedium[k], HintGlowWeight(k)) << k; // the board's hint glow pulses alike
        // Starts at 1 because phase 0 has no predecessor in the table; the rise ends at the peak,
        // phase 15.
        if (k > 0 && k <= 15) {
            EXPECT_GT(pulseStrong[k], pulseStrong[k - 1]) << k;
        }
    }
}

TEST_F(CharacterTest, StartLoadsTheLevelsPicturesAndRestarts)
{
    EXPECT_EQ(portraitRect.top, 208);
    EXPECT_EQ(portraitRect.left, 288);
    // First, middle and last frame: an error in cell width or offset would show up by frame 14 at
    // the latest.
    for (int f : {0, 7, 14}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Pixel32At(characterSheet, Size * f + 5, 40) & 0xFFFFFF, FrameColourOf(f));
        for (int row = 0; row < 3; row++) {
            // The loader turns the picture round: black in the PNG becomes a nonzero mask byte,
            // white becomes 0.
            EXPECT_NE(Pixel8At(glowMaskSheet, Size * f + 5, Size * row + 9), 0);
            EXPECT_EQ(Pixel8At(glowMaskSheet, Size * f + 40, Size * row + 9), 0);
        }
    }
    EXPECT_EQ(characterState[0], 0);
    EXPECT_EQ(characterState[1], 0);
    EXPECT_EQ(characterMode, 0);
    EXPECT_EQ(characterTime, tick);
    EXPECT_EQ(glowTime[0], tick);
    EXPECT_EQ(dangerTime, tick);
}

TEST_F(CharacterTest, EachModeStep)
{
    struct Case {
        const char *name;
        int mode, state;
        int frameLow, frameHigh; // the frame shown, or its range
        int waitLow, waitHigh;   // ticks to the next step
        int nextLow, nextHigh;   // the next mode, or its range
    };
    const Case cases[] = {
        {"rest, even", 0, 0, 0, 0, 60, 239, 1, 2},
        {"rest, behind", 0, 1, 5, 5, 60, 239, 1, 2},
        {"rest, ahead", 0, 2, 10, 10, 60, 239, 1, 2},
        {"rest, in danger", 0, 3, 5, 5, 60, 239, 1, 2},
        {"glance", 1, 2, 11, 12, 40, 99, 0, 0},
        {"blink closing", 2, 2, 13, 13, 3, 3, 3, 3},
        {"blink shut", 3, 2, 14, 14, 3, 3, 4, 4},
        {"blink opening", 4, 2, 13, 13, 3, 3, 0, 0},
        {"talking", 5, 2, 5, 5, 8, 8, 6, 6},
        {"talking on", 6, 0, 6, 6, 8, 8, 5, 5},
        {"flinch", 7, 2, 7, 7, 60, 60, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 20; k++) { // the random parts stay within their ranges
            characterState[1] = c.state;
            characterMode = c.mode;
            int32_t t = tick;
            // Makes the step due, so the single tick below runs it. Waits are measured from t, not
            // from the advanced clock: a blink step leaves characterTime at t + 3.
            characterTime = t;
            Animate(1);
            EXPECT_GE(characterFrame, c.frameLow);
            EXPECT_LE(characterFrame, c.frameHigh);
            EXPECT_GE(characterTime - t, c.waitLow);
            EXPECT_LE(characterTime - t, c.waitHigh);
            EXPECT_GE(characterMode, c.nextLow);
            EXPECT_LE(characterMode, c.nextHigh);
            EXPECT_EQ(Unmasked(), FrameColourOf(characterFrame)); // composed and shown
        }
    }
}

TEST_F(CharacterTest, TalkingAlternatesEveryEightTicksAndStops)
{
    characterState[1] = 2; // pleased, but talking has its own frames
    SetCharacterTalking(1);
    int32_t start = tick;
    std::vector<int> frames, when;
    for (int k = 0; k < 40; k++) {
        int32_t before = characterTime;
        Animate(1);
        // A changed characterTime marks a step. A step needs the clock to be past that time, not
        // equal to it: the first comes at tick 1 and sets start + 8, so the next comes at 9.
        if (characterTime != before) {
            frames.push_back(characterFrame);
            when.push_back(tick - start);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{5, 6, 5, 6, 5}));
    EXPECT_EQ(when, (std::vector<int>{1, 9, 17, 25, 33}));
    SetCharacterTalking(2); // not a switch value: nothing changes
    // The fifth step showed frame 5 and left mode 6 waiting; characterMode names the step to come,
    // not the frame on show.
    EXPECT_EQ(characterMode, 6);
    SetCharacterTalking(0);
    EXPECT_EQ(characterMode, 0);
    EXPECT_EQ(characterTime, tick);
}

TEST_F(CharacterTest, AFlinchEndsTheTalking)
{
    // State 0 rests on frame 0. States 1 and 3 rest on frame 5, which is also a talking frame, and
    // would make the check at the end meaningless.
    characterState[1] = 0;
    SetCharacterTalking(1);
    Animate(10);
    CharacterFlinch();
    EXPECT_EQ(characterMode, 7);
    Animate(1);
    EXPECT_EQ(characterFrame, 7);
    // The flinch waits 60 ticks and its end must be passed, so the 60 ticks after the first one
    // are just enough to reach the rest step.
    Animate(60);
    EXPECT_EQ(characterFrame, 0); // the calm rest, not a talking frame
    EXPECT_NE(characterMode, 5);
    EXPECT_NE(characterMode, 6);
}

TEST_F(CharacterTest, GlowLayersPulseInTheirColours)
{
    struct Case {
        const char *name;
        PortraitGlow glow;
        bool glows;
    };
    const Case cases[] = {
        {"black never glows", {1, 0, 0, 0, 1}, false},
        {"weak table", {0, 0, 0, 255, 3}, true},
        {"strong table", {1, 0, 0, 255, 3}, true},
    };
    uint32_t peak[3] = {};
    for (int i = 0; i < 3; i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        levelRecord[1].portraitGlow[1] = c.glow;
        // Restarting brings the glow phase and its time back to the present, so each case counts
        // its steps from zero.
        StartCharacter(ArtSet);
        HoldMode();
        int32_t start = tick;
        Animate(45); // a step whenever the clock passes the glow time: phase 15 by now
        // With an interval of 3, steps fall on ticks 1, 4, 7 up to 43, fifteen in all, which is
        // the peak phase. Black keeps phase 0, though its interval of 1 still advances the time 45
        // times.
        EXPECT_EQ(glowStep[1], c.glows ? 15 : 0);
        EXPECT_EQ(glowTime[1], start + 45); // the interval is added either way
        if (c.glows) {
            EXPECT_EQ(Unmasked(), FrameColourOf(characterFrame)); // only inside the mask
            // Blue is compared because the glow is pure blue, while every frame has the same blue,
            // 0x20. At phase 15 the weak table holds 96 and the strong one 192.
            peak[i] = Masked() & 0xFF;
            EXPECT_GT(peak[i], FrameColourOf(characterFrame) & 0xFF);
        }
    }
    EXPECT_GT(peak[2], peak[1]); // the strong table tints more
}

TEST_F(CharacterTest, DangerPulseStaysUntilSomethingElseRedraws)
{
    // A mode step would recompose the portrait and wipe out the tint that this test follows.
    HoldMode();
    characterState[1] = 3;
    Animate(30);
    EXPECT_GT(dangerStep, 0);
    uint32_t plain = FrameColourOf(characterFrame);
    EXPECT_NE(Masked(), plain);
    EXPECT_EQ(Unmasked(), plain);
    characterState[1] = 0;
    Animate(10);
    EXPECT_EQ(dangerStep, 0);
    EXPECT_NE(Masked(), plain); // no redraw yet
    characterTime = tick;       // the next mode step redraws without the pulse
    Animate(1);
    EXPECT_EQ(Masked(), FrameColourOf(characterFrame));
}

TEST_F(CharacterTest, SeeThroughLandingOnTheRightBoardMakesItFlinch)
{
    for (int p = 0; p < 2; p++) {
        SCOPED_TRACE(p);
        characterMode = 0;
        players[1 - p].control = Absent;
        players[1 - p].mode = Idle;
        players[p].control = Keyboard;
        players[p].pendingSeeThrough = players[p].readySeeThrough = 6;
        PrepareSeeThroughDrop(p);
        players[p].mode = DroppingSeeThrough;
        players[p].stepTime = tick;
        bool flinched = false;
        // The limit of 300 frames turns a drop that never finishes into a failed mode check below
        // instead of an endless loop.
        for (int k = 0; k < 300 && players[p].mode == DroppingSeeThrough; k++) {
            Frame();
            // Collected over all frames, since the flinch may have given way to another mode by
            // the time the drop ends.
            flinched |= characterMode == 7;
        }
        EXPECT_EQ(players[p].mode, Ready);
        EXPECT_EQ(flinched, p == 1);
    }
}

} // namespace
