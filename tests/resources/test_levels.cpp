// test_levels.cpp -- every level the game plays finds its pictures, its character and its track in the generated folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "graphics/picture.h"
#include "screens/match.h"
#include "shell/shell.h"

namespace {

TEST(GeneratedLevels, EveryPlayedLevelHasItsPicturesAndTrack)
{
    char savedPrefix[512];
    memcpy(savedPrefix, resourcePrefix, sizeof savedPrefix);
    snprintf(resourcePrefix, sizeof resourcePrefix, "FizzbaneResources/");
    for (int l = 0; l < LevelTableSize; l++) {
        const LevelRecord &r = LevelTable[l];
        if (r.artSet < 0) continue;
        SCOPED_TRACE(l);
        int base = 1000 + 100 * r.artSet;
        // Board, play screen, next-pair box, handicap board and right board; character and glows.
        for (int number : {base, base + 1, base + 2, base + 4, base + 5, 5000 + r.artSet, 5100 + r.artSet})
            EXPECT_TRUE(PictureExists(number)) << number;
        EXPECT_TRUE(FileExists(ResourcePath("mod", r.musicNumber + 128, ".mod")) ||
                    FileExists(ResourcePath("mod", r.musicNumber + 128, ".s3m")))
            << "track " << r.musicNumber;
    }
    EXPECT_TRUE(PictureExists(303)) << "game over";
    memcpy(resourcePrefix, savedPrefix, sizeof savedPrefix);
}

} // namespace
