// test_navigate.cpp -- the glow moved by the arrow keys and the pads: which item a step leads to in the menu's layouts and the dialogs' grids, and the pointer taking the glow back.
#include <gtest/gtest.h>

#include <vector>

#include "screens/menu.h"
#include "screens/navigate.h"
#include "video/keyboard.h"

namespace {

struct StepCase {
    int from, step, to;
};

const char *StepName(int step)
{
    static const char *const names[] = {"none", "up", "down", "left", "right", "choose", "back"};
    return step >= 0 && step <= 6 ? names[step] : "?";
}

void ExpectSteps(const std::vector<MRect> &rects, std::initializer_list<StepCase> cases)
{
    for (const StepCase &c : cases)
        EXPECT_EQ(NeighbourItem(rects.data(), (int)rects.size(), c.from, c.step), c.to)
            << "from " << c.from << " " << StepName(c.step);
}

enum { Tutorial, OnePlayer, TwoPlayer, Solitaire, HighScores, Controls, Credits, Quit };

TEST(NeighbourItem, TheMenuIn43FollowsThePicturesLayout)
{
    ResetMenuItems();
    std::vector<MRect> rects;
    for (const MenuItem &item : menuItems) rects.push_back(item.rect);
    ExpectSteps(rects, {
                           {-1, StepDown, Tutorial}, // nothing lit: the first entry
                           {-1, StepLeft, Tutorial},
                           {Tutorial, StepDown, OnePlayer},
                           {OnePlayer, StepUp, Tutorial},
                           {Tutorial, StepUp, Credits}, // Credits sits above, at the right
                           {Credits, StepDown, Tutorial},
                           {Credits, StepUp, Credits}, // nothing above: it stays
                           {Solitaire, StepDown, HighScores}, // the nearest of the bottom row
                           {HighScores, StepLeft, Controls},
                           {HighScores, StepRight, Quit}, // in line before Credits, nearer across
                           {Controls, StepLeft, Controls},
                           {Quit, StepRight, Quit},
                           {Controls, StepUp, Solitaire},
                           {Quit, StepUp, Solitaire},
                           {HighScores, StepDown, HighScores},
                           {Solitaire, StepChoose, Solitaire}, // not a move
                       });
}

TEST(NeighbourItem, TheWidescreenListGoesUpAndDownOnly)
{
    // Rows 24 apart and 28 high, so neighbours overlap by four rows; texts of many widths.
    const int widths[8] = {140, 170, 170, 200, 130, 100, 90, 60};
    std::vector<MRect> rects;
    for (int i = 0; i < 8; i++)
        rects.push_back({(int16_t)(209 + 24 * i), 225, (int16_t)(237 + 24 * i), (int16_t)(225 + widths[i])});
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        ExpectSteps(rects, {{i, StepDown, i < 7 ? i + 1 : 7},
                            {i, StepUp, i > 0 ? i - 1 : 0},
                            {i, StepLeft, i},
                            {i, StepRight, i}});
    }
}

TEST(NeighbourItem, DialogGridsMoveAlongRowsAndColumns)
{
    // The pause dialog's two columns of three, and the key bindings' two columns of four
    // with OK and Reset below, at their places in the box.
    std::vector<MRect> pause = {{240, 180, 260, 320}, {240, 340, 260, 480}, {270, 180, 290, 320},
                                {270, 340, 290, 480}, {300, 180, 320, 320}, {300, 340, 320, 480}};
    ExpectSteps(pause, {{0, StepRight, 1}, {1, StepLeft, 0}, {0, StepDown, 2}, {2, StepDown, 4},
                        {5, StepUp, 3}, {4, StepDown, 4}, {1, StepRight, 1}, {3, StepLeft, 2}});
    std::vector<MRect> bindings;
    for (int i = 0; i < 8; i++) {
        int16_t top = (int16_t)(229 + 26 * (i / 2)), left = (int16_t)(i % 2 ? 325 : 130);
        bindings.push_back({top, left, (int16_t)(top + 24), (int16_t)(left + 175)});
    }
    bindings.push_back({340, 200, 360, 255}); // OK
    bindings.push_back({340, 365, 360, 450}); // Reset
    ExpectSteps(bindings, {{6, StepDown, 8}, {7, StepDown, 9}, {8, StepRight, 9}, {9, StepLeft, 8},
                           {9, StepUp, 7}, {8, StepUp, 6}, {0, StepRight, 1}, {5, StepUp, 3}});
}

TEST(NeighbourItem, EmptyListsAndStrayIndexes)
{
    MRect one = {0, 0, 10, 10};
    EXPECT_EQ(NeighbourItem(&one, 0, -1, StepDown), -1);
    EXPECT_EQ(NeighbourItem(&one, 1, 0, StepDown), 0);
    EXPECT_EQ(NeighbourItem(&one, 1, 5, StepDown), 0) << "an index past the list starts again";
}

TEST(KeyGlow, StepsLightItemsUntilThePointerMoves)
{
    std::vector<MRect> column = {{0, 0, 20, 100}, {30, 0, 50, 100}, {60, 0, 80, 100}};
    KeyGlow glow;
    ResetKeyGlow(&glow);
    FollowPointer(&glow, {10, 10});
    EXPECT_EQ(GlowingItem(&glow, 0), 0) << "the pointer leads while no key lit anything";
    StepKeyGlow(&glow, column.data(), 3, 0, StepDown);
    EXPECT_EQ(glow.item, 1) << "a step moves on from the item under the pointer";
    FollowPointer(&glow, {10, 10});
    EXPECT_EQ(GlowingItem(&glow, 0), 1) << "a pointer resting where it was keeps the key's glow";
    StepKeyGlow(&glow, column.data(), 3, 0, StepChoose);
    EXPECT_EQ(glow.item, 1) << "choosing moves nothing";
    FollowPointer(&glow, {11, 10});
    EXPECT_EQ(GlowingItem(&glow, 0), 0) << "a move of one pixel gives the glow back";
    EXPECT_EQ(GlowingItem(&glow, -1), -1);
    StepKeyGlow(&glow, column.data(), 3, -1, StepUp);
    EXPECT_EQ(glow.item, 0) << "with nothing glowing, a step lights the first item";
    ResetKeyGlow(&glow);
    FollowPointer(&glow, {70, 70});
    EXPECT_EQ(glow.item, -1) << "the first look at the pointer is no move";
}

} // namespace
