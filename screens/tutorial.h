// tutorial.h -- the tutorial: its script of dealt, steered and dropped pairs and its 34 messages.
#pragma once

#include "screens/autopilot.h"

enum { TutorialMessageCount = 34, TutorialCommandCount = 286 };

// Message n (1..34) as written, placeholders and all; the Say commands point at these.
extern const char *const tutorialMessages[TutorialMessageCount];
// The whole script, Say 1 first and EndScript last.
extern const ScriptCommand tutorialScript[];

// The main menu's "Tutorial Mode", after SetUpGame (Autopilot, Absent), level 14 and
// StartRound: the bubble prepared and the script started from its first command.
void StartTutorial(void);
