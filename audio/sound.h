// sound.h -- the game's audio front end: seventeen sound effects and the one music track.
#pragma once

struct CMVoice;

// Effect numbers; the file of effect n is snd_<n + 128>.wav.
enum SoundEffect {
    SndPairMove,     // the falling pair moves a column (also a wall kick)
    SndPairRotate,   // the falling pair rotates
    SndPairLand,     // the pair touches down; a character typed in the name entry
    SndGroupPop,     // groups vaporize (step = pops so far); a name confirmed
    SndGarbageLand,  // see-through candies finish falling into a column
    SndBlast,        // a bomb goes off; the round time and bonus are written
    SndGarbageFall,  // see-through candies are due to fall
    SndRoundReady,   // a handicap choice closes
    SndLose,         // player 0 starts losing (after the music stops)
    SndWin,          // player 0 starts winning (after the music stops)
    SndSpecialPair,  // a bomb or Crazy Zorad pair is dealt
    SndDialogOpen,   // a dialog opens
    SndGameStart,    // one of the first four main-menu entries is chosen
    SndClick,        // a dialog or menu item is used
    SndAdvance,      // solitaire's next level; the pause dialog's level skip
    SndNotice,       // a new best combo; the continue countdown ticks
    SoundEffectCount = 17 // the seventeenth file is loaded but never played
};

// One WAV voice per effect, so an effect still sounding restarts when played again.
// Read by the tests; null before SoundEffects_Load and after SoundEffects_Shutdown.
extern CMVoice *effectVoices[SoundEffectCount];
// The current music track, or null.
extern CMVoice *musicVoice;

// The title screen, before its music: starts the mixer (the audio device) unless it runs.
void SoundEffects_Open(void);
// The loading sequence calls this once at start-up: starts the mixer unless the title
// did, and loads every effect. A missing file is fatal with its path.
void SoundEffects_Load(void);
// Game rules, screens and dialogs, on the game thread. Player 0 plays on the left,
// 1 on the right, any other value centred; each step raises the pitch a sixteenth.
// Does nothing while soundOn is false, so effects already sounding finish.
void SoundEffects_Play(int player, int number, int step);
void SoundEffects_PlayForPlayer(int player, int number); // step 0
void SoundEffects_PlayCentred(int number);               // player 2, step 0
// The shell at exit, after Music_Release: frees the effects and shuts the mixer down.
void SoundEffects_Shutdown(void);

// Replaces the current track by track number (mod_<n + 128>.mod, else .s3m). Numbers
// outside 0..14, such as -1, and missing files only stop the music. The title
// screen, the menu, the match flow, the ending and the credits call it.
void Music_Start(int number);
// The track started by number, -1 when none is.
int Music_Current(void);
// The pause dialog's music switch: a muted track plays on silently, in step.
void Music_SetAudible(bool on);
// The main loop's pause sequence, around the pause dialog.
void Music_Pause(void);
void Music_Resume(void);
// SpawnPair in a one-player game, by player 0's danger; each applies once.
void Music_SpeedUp(void);
void Music_NormalSpeed(void);
// The shell at exit, before SoundEffects_Shutdown; Music_Current keeps its value.
void Music_Release(void);
