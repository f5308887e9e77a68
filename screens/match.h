// match.h -- the match state and the level ladder: setting up a game, starting rounds, leaving the game.
#pragma once
#include <cstdint>

#include "video/surface.h"

// One glow layer over the opponent portrait; all three colour bytes 0 is off.
struct PortraitGlow {
    uint8_t pulseTable; // 0 or 1: which brightness table
    uint8_t red, green, blue;
    int16_t interval; // ticks between pulse phases
};

// One entry of the level table, copied whole into each player's levelRecord.
struct LevelRecord {
    int16_t artSet; // picture set; -1 marks the end of the ladder
    int16_t cpuSkill;
    int16_t popStyle; // vaporize fragment style 0..4
    int16_t cpuShape[6];
    int16_t cpuMoveDelay;
    int16_t cpuHurryDelay;
    int16_t musicNumber;
    int16_t dropSpeed; // ticks per half-row step; its low byte becomes dropDelay
    PortraitGlow portraitGlow[2];
    int16_t hints;
};

// Index = level: 0 and 13 end the ladder, 1..12 are the ladder (and the random pool
// of the two-player game), 14 is the tutorial.
enum { LevelTableSize = 15, LastLadderLevel = 12, TutorialLevel = 14 };
extern const LevelRecord LevelTable[LevelTableSize];
// The score a solitaire game must pass to leave each level 0..12.
extern const int32_t solitaireThresholds[LastLadderLevel + 1];

extern int32_t gameType; // number of Keyboard players: 0, 1 or 2
extern int32_t level;    // 1..12 on the ladder, 14 in the tutorial
extern int32_t credits;  // plays left in game type 1
extern int32_t roundStartTime;

extern LevelRecord levelRecord[2];
extern int32_t seeThroughDivisor[2]; // points that send one see-through candy
extern uint8_t showBoard[2], showNextPair[2], showScore[2], showPending[2];
extern MRect boardRect[2], nextPairRect[2], pendingRect[2], scoreRect[2];
extern MRect levelRect, portraitRect;
// Set by the first SetUpGame: before it there is no game for the main loop to step.
extern bool gameSetUp;

// Progress of the round-end sequences: the winner and the loser each have a counter
// and the tick of their next step. StartWinning and StartLosing reset them; the
// losing board's fall reads the losing counter.
extern int32_t roundEndTime; // tick at which the winner was declared
extern int32_t losingCounter, losingNextTick;
extern int32_t winningCounter, winningNextTick;

// The main menu and the dialogs: a new game with left and right control (ControlKind).
// The caller sets level afterwards when it is not 1, then calls StartRound.
void SetUpGame(int leftControl, int rightControl);
// A round at the current level, from the menu, the winner's sequence and the dialogs.
// When the ladder has no such level the game ends through FinishLadder instead.
void StartRound(bool playMusic);
// The timers of a round start: roundStartTime, every player's step, fade, hint,
// blink and steering times, the shimmer times. StartRound and the match runner.
void StartRoundClocks(void);
// Copies the level's entry into the player's levelRecord. False for an end marker,
// and any level outside the table reads as one.
bool LoadLevelRecord(int player, int level);
// The level's pictures (set artSet) into the board, screen and preview surfaces, the
// character restarted, both boards redrawn and the play screen repainted.
void LoadLevelArt(int artSet);
// SetUpGame and the video dialog: the indicators above and the scores below the boards,
// closer to them in widescreen.
void PlaceIndicatorBoxes(void);
// The end of a completed ladder, also reached when solitaire passes its last level:
// the ending, then the main menu.
void FinishLadder(void);
// The loser's sequence when the last credit is gone: the game-over picture until a key,
// a click or three seconds, and on until every key and the button are let go.
void ShowGameOver(void);
// From the play-screen repaint: the level number of game type 1 beside the portrait.
void DrawLevelIndicator(void);
// From SpawnPair when the right board is Absent: moves solitaire to its next level once
// the player's score has passed the level's threshold. False when that ended the game,
// in which case the spawn goes no further.
bool CheckSolitaireLevel(int player);
