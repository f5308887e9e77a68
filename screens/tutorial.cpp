// tutorial.cpp -- the tutorial: its script of dealt, steered and dropped pairs and its 34 messages.
#include "screens/tutorial.h"

#include "screens/bubble.h"

// "~~", "||", "``" and "{{" become the names of the Left, Right, Drop and Rotate keys.
constexpr const char *const tutorialMessages[TutorialMessageCount] = {
    "Welcome to the\nFizzbane\ntutorial!",
    "I'll be your guide\nthroughout the\ntutorial. Let's\nget started!",
    "When you start the\ngame, you'll find a\npair of candies\nfalling from the sky.",
    "Your goal is to\nkeep these candies\nfrom overflowing the\nboard!",
    "You control the\nzorad by moving\nthem left and right.",
    "Press '~~'\nto make the pieces\nmove left.",
    "Use '||' to\nmake the pieces\nmove right.",
    "You can also\nmake the pieces\nrotate around each\nother.",
    "Press '{{'\nto make the pieces\nrotate.",
    "Also, '``'\ncauses the candy\nto drop faster.",
    "To pause the game\nor adjust settings,\npress 'esc.'",
    "The candy in\nthis game is made\nfrom a highly\nunstable substance!",
    "So when four\npieces of the same\ncolor come into\ncontact...",
    "... they vaporize!",
    "Let's see that\nonce again.",
    "Pop!",
    "You can even get\nfive or more\npieces to pop\nall at the same\ntime!",
    "Pop!\n\nTechniques like this\ncan earn lots of\nbonus points.",
    "You can also pop\nmore than one color\nat once.",
    "All right!",
    "You can even set\nup devastating\nchain reactions...",
    "... like this!",
    "Tricky, isn't it?",
    "Let's see one more\nexample of a chain\nreaction.",
    "There's one more\nthing you need to\nknow about...",
    "Watch out for the\nsee-through candy!",
    "When your opponent\nvaporizes a group of\ncandies, they also\nsend some transparent\npieces to you!",
    "You can get rid of\nthese pieces by\nvaporizing something\nnext to them.",
    "There are also\nsome bonus items\nwhich can come\nin handy.",
    "One of these bonus\nitems is the Crazy\nZorad!",
    "The Crazy Zorad\ntakes on the\ncolor of one of\nits neighbors.",
    "Another useful bonus\nitem is the bomb!",
    "When the bomb lands\non one color\nof candy, all\npieces of that\ncolor will\nvaporize!",
    "Now you're ready\nto play Fizzbane.\nGood luck!",
};

// The script's shorthand, one line per message below: T say message n, W wait ticks,
// P deal pivot and satellite slots, M move to a column, R rotate, L await the
// landing, D drop, G give see-through candies, E end.
static constexpr ScriptCommand T(int n) { return {Say, 0, 0, tutorialMessages[n - 1]}; }
// The tick count goes in the first number field, and the text stays null as in every command but
// T. Messages and deals carry no duration of their own, so the W entries set the pace: T(2),
// P(1,1), W(240) puts the message and its pair together ahead of one shared wait.
static constexpr ScriptCommand W(int ticks) { return {Wait, ticks, 0, nullptr}; }
// The pivot comes first, the satellite second, and the script passes values from -1 to 9. A deal
// often stands at the end of one message's line to serve the next message: P(9,8) closes the line
// of message 32, and message 33 then tells what the bomb does when it lands.
static constexpr ScriptCommand P(int pivot, int satellite) { return {Deal, pivot, satellite, nullptr}; }
// The column is a position on the board, not a distance, counted from 0. The script uses 0 to 5,
// so M(5) asks for the last of the six columns wherever the pair is at that moment.
static constexpr ScriptCommand M(int column) { return {Move, column, 0, nullptr}; }
// Used once, as G(18) after message 26 and ahead of the next deal, so the see-through candies are
// requested before the pair that follows them. Eighteen is three for each of the six columns.
static constexpr ScriptCommand G(int count) { return {GiveSeeThrough, count, 0, nullptr}; }
// R, L, D and E take no argument, so they are constants rather than functions. Each R is a single
// rotation; the line of message 9 spaces four of them with W(30) so that the turns can be seen one
// by one.
static constexpr ScriptCommand R = {Rotate, 0, 0, nullptr};
// Needed only for the first pair, which has no D of its own: L holds the second deal, P(2,2),
// until that pair has landed. Each later deal has a D between it and the deal before it.
static constexpr ScriptCommand L = {AwaitPlaced, 0, 0, nullptr};
// Steering comes before the drop: in M(0), W(120), D the column is chosen first, then the pair is
// sent down. An M or R meant for a pair therefore belongs between its P and its D.
static constexpr ScriptCommand D = {Drop, 0, 0, nullptr};
// StartScript is handed the table without a count, so E has to stay the last entry. The assertion
// after the table checks the number of commands, not their order.
static constexpr ScriptCommand E = {EndScript, 0, 0, nullptr};

// clang-format off
const ScriptCommand tutorialScript[] = {
    T(1), W(180),
    T(2), P(1,1), W(240),
    T(3), W(240),
    T(4), L, P(2,2), W(60),
    T(5), W(120), M(0), W(120), D,
    T(6), P(3,3), W(60), M(5), W(90),
    T(7), W(180), D,
    T(8), P(4,3), W(180), R, W(30), R,
    T(9), W(30), R, W(30), R, W(30), R, W(30), R, W(30), M(5), W(30),
    T(10), W(180), D,
    T(11), W(280),
    T(12), P(2,2), W(200),
    T(13), M(1), W(180),
    T(14), W(30), D, W(60),
    T(15), P(1,1), W(120), D,
    T(16), W(120),
    T(17), P(4,4), W(30), R, M(4), W(30), D, P(4,4), W(30), R, M(3), W(30), D, P(4,4), W(30), M(4), D,
    T(18), W(180),
    T(19), P(5,5), W(30), M(4), W(30), D, P(6,5), W(30), R, W(30), M(3), W(30), D, P(3,5), W(30), R, W(10), R,
        W(10), R, W(30), M(5), W(30),
    T(20), D, P(0,6), W(30), R, W(30),
    T(21), D, P(0,6), W(90), D, P(6,6), W(60), D, P(0,0), W(30), M(1),
    T(22), W(30), D, W(30),
    T(23), P(1,2), W(60), R, W(30), D, P(1,2), W(60), R, W(30), D, P(3,1), W(60), D, P(3,2), W(30), M(3),
    T(24), W(30), D, P(1,2), W(60), R, W(30), D, P(5,5), W(30), M(1), W(30), D, P(5,3), R, W(10), R, W(10), M(1),
        W(30), D, P(3,5), W(30), M(0), W(30), R, W(10), D, P(3,3), W(30), M(0), W(20), D, W(90),
    T(25), W(180),
    T(26), W(60), G(18), P(1,1), W(120), R, M(0), W(20), D,
    T(27), P(1,1), W(90), R, M(4), W(30), D, P(1,1), W(60), R, W(90),
    T(28), W(150), D, W(60), P(1,2),
    T(29), W(20), R, M(0), W(20), D, P(3,1), W(20), R, W(10), R, W(10), M(0), W(20), D, P(1,3), W(10), M(1),
        W(15), D,
    T(30), P(-1,2), W(15), R, W(10), R, W(100), D,
    T(31), W(60), P(3,4), W(5), R, M(4), W(5), D, P(1,5), W(5), R, W(5), R, W(5), R, W(5), M(1), D,
    T(32), P(2,3), W(5), M(0), D, P(0,3), W(5), D, P(3,2), W(5), M(5), W(5), R, D, P(4,3), W(5), M(3), D, P(2,3),
        W(5), R, W(5), R, W(5), M(5), D, P(9,8),
    T(33), W(100), M(4), W(120), D, W(200),
    T(34), W(270), E,
};
// clang-format on
static_assert(sizeof tutorialScript / sizeof *tutorialScript == TutorialCommandCount,
              "a command was lost or doubled in the transcription");

void StartTutorial(void)
{
    // Comes before StartScript because the script's very first command, T(1), already shows a
    // message.
    PrepareMessages();
    // The table has static storage, so it stays valid after this function returns.
    StartScript(tutorialScript);
}
