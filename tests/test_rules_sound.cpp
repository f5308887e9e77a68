// test_rules_sound.cpp -- the game rules play their sound effects at the moments of play; a new best combo is offered.
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "audiofixture.h"
#include "game/combo.h"
#include "game/matching.h"
#include "game/statemachine.h"
#include "game_fixture.h"
#include "screens/highscores.h"
#include "screens/records.h"
#include "support.h"

// The rules' fixture with every effect loaded; the device stays paused, so a voice
// that was started stays in its playing state.
class RulesSoundTest : public GameTest {
  protected:
    TempResourceFolder folder;
    void SetUp() override
    {
        // The effect files must be written before they are loaded, and the device is paused last,
        // once loading has set it up.
        GameTest::SetUp();
        WriteFixtureEffects(folder);
        SoundEffects_Load();
        SDL_PauseAudioDevice(cmixer_Device(), 1);
    }
    void TearDown() override
    {
        Music_Release();
        SoundEffects_Shutdown();
        GameTest::TearDown();
    }
    static bool Playing(int effect) { return CMVoice_GetState(effectVoices[effect]) == CMPlaying; }
    // Counts the effects in their playing state, which lets a test demand that nothing else
    // sounded besides the one it expects.
    int PlayingCount()
    {
        int n = 0;
        for (int e = 0; e < SoundEffectCount; e++) n += Playing(e);
        return n;
    }
};

TEST_F(RulesSoundTest, SteeringAndLandingTheFallingPair)
{
    struct Case {
        const char *what;
        SDL_Scancode key; // held for one frame, or none
        // Chooses the position: row 12 is the bottom of the board and the step falls due on the
        // next tick, while row 5 hangs free with its step 500 ticks away, so that a landing can't
        // add its own sound.
        bool touchdown;   // the pair's step falls due on a support
        int effect;
    } cases[] = {
        {"move", SDL_SCANCODE_A, false, SndPairMove},
        {"rotate", SDL_SCANCODE_S, false, SndPairRotate},
        {"touchdown", SDL_SCANCODE_UNKNOWN, true, SndPairLand},
    };
    for (const Case &c : cases) {
        // With the device paused a started voice would still be playing in the next case. Loading
        // the effects anew clears it, and the new device has to be paused again.
        SoundEffects_Shutdown();
        SoundEffects_Load();
        SDL_PauseAudioDevice(cmixer_Device(), 1);
        PutPair(0, 2, c.touchdown ? 12 : 5, 3, 1, 2);
        players[0].stepTime = c.touchdown ? tick + 1 : tick + 500;
        if (c.key != SDL_SCANCODE_UNKNOWN) keys[c.key] = 1;
        Frame();
        // The touchdown case presses no key. SDL_SCANCODE_UNKNOWN is 0, so this clears an entry
        // that was not set.
        keys[c.key] = 0;
        EXPECT_TRUE(Playing(c.effect)) << c.what;
        EXPECT_EQ(PlayingCount(), 1) << c.what;
    }
}

TEST_F(RulesSoundTest, AGroupPopsAndAQuietTurnAnnouncesTheDrop)
{
    LeaveOutPlayer1();
    SetBottomRows(0, {"1.....", "1.....", "1.....", "1....."});
    FindGroups(0);
    EXPECT_TRUE(Playing(SndGroupPop));
    EXPECT_FALSE(Playing(SndGarbageFall));

    // One 1 and one 2 form no group, so this call ends the turn and announces the three waiting
    // candies. The pop from the first call is still in its playing state and is not checked again.
    SetBottomRows(0, {"12...."});
    players[0].pendingSeeThrough = players[0].readySeeThrough = 3;
    FindGroups(0);
    EXPECT_TRUE(Playing(SndGarbageFall)) << "see-through candies are due";
}

TEST_F(RulesSoundTest, NothingToDropIsQuiet)
{
    LeaveOutPlayer1();
    SetBottomRows(0, {"12...."});
    FindGroups(0);
    EXPECT_EQ(PlayingCount(), 0);
}

TEST_F(RulesSoundTest, OnlyTheLeftPlayersRoundEndIsAnnounced)
{
    // The silent side goes first. A started voice keeps playing, so after the left player's sound
    // the count could no longer be 0.
    StartLosing(1);
    EXPECT_EQ(PlayingCount(), 0);
    StartLosing(0);
    EXPECT_TRUE(Playing(SndLose));
    StartWinning(0);
    EXPECT_TRUE(Playing(SndWin));
}

// Builds a record holding a single score, starting from zero so that no other field carries a
// value.
static ComboRecord ComboScoring(int32_t score, int player = 0)
{
    ComboRecord r = {};
    AddComboScore(&r, score);
    r.player = (uint8_t)player;
    return r;
}

TEST_F(RulesSoundTest, OnlyAComboAboveBothRecordsBecomesThePendingOneWithSound15)
{
    ResetBestCombo();
    pendingCombo = {};
    // An offer has to beat the best combo and the pending one. The default best is 490, so 491 is
    // taken once; then 300 fails, 1200 succeeds, 1199 fails and 1201 succeeds.
    struct Case {
        int32_t score;
        bool taken;
    } cases[] = {
        {0, false},   {490, false}, // the default best combo's score is not beaten by itself
        {491, true},  {491, false}, // nor the pending one by an equal score
        {300, false}, {1200, true}, {1199, false}, {1201, true},
    };
    int32_t pending = 0;
    for (const Case &c : cases) {
        // Stopping the voice first means that a playing state found below comes from this offer
        // and not from an earlier one.
        CMVoice_Stop(effectVoices[SndNotice]);
        ComboRecord candidate = ComboScoring(c.score, 1);
        OfferComboRecord(&candidate);
        if (c.taken) pending = c.score;
        EXPECT_EQ(ComboScore(&pendingCombo), pending) << c.score;
        EXPECT_EQ(Playing(SndNotice), c.taken) << c.score;
    }
    EXPECT_EQ(pendingCombo.player, 1);
    EXPECT_EQ(ComboScore(&bestCombo), 490) << "the best combo changes only at the end of a game";
    // The pending record is a global, so it is cleared for the tests that run afterwards.
    pendingCombo = {};
}

TEST_F(RulesSoundTest, TheEndOfAKeyboardPlayersTurnOffersItsRecord)
{
    LeaveOutPlayer1();
    ResetBestCombo();
    struct Case {
        int control;
        bool offered;
    } cases[] = {{Keyboard, true}, {Computer, false}, {Autopilot, false}};
    for (const Case &c : cases) {
        pendingCombo = {};
        players[0].control = (int8_t)c.control;
        // FindGroups moves the mode on, so each pass has to put the player back into matching, in
        // the middle of a chain.
        players[0].mode = Matching;
        players[0].chainLevel = 3;
        comboRecord[0] = ComboScoring(5000);
        comboRecord[0].level = 7;
        // Three touching 1s are too few for a group, so the turn ends here. The board further down
        // has a fourth, which vaporizes and keeps the record back.
        SetBottomRows(0, {"1.....", "112..."}); // nothing left to vaporize
        FindGroups(0);
        EXPECT_EQ(players[0].mode, DroppingSeeThrough);
        EXPECT_EQ(ComboScore(&pendingCombo), c.offered ? 5000 : 0) << c.control;
        EXPECT_EQ(pendingCombo.level, c.offered ? 7 : 0) << c.control;
    }
    // A round that still finds a group is not the end of the turn.
    pendingCombo = {};
    players[0].control = Keyboard;
    players[0].mode = Matching;
    SetBottomRows(0, {"1.....", "111..."});
    FindGroups(0);
    EXPECT_EQ(players[0].mode, Vaporizing);
    EXPECT_EQ(ComboScore(&pendingCombo), 0);
    pendingCombo = {};
}
