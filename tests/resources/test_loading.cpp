// test_loading.cpp -- the loading sequence accepts the generated resource folder as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "game/draw.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "shell/shell.h"
#include "shell/title.h"

// Every shared picture is at least as large as its readers need (a short one would
// end the test through FatalError), every font parses and every effect loads.
TEST(GeneratedLoading, TheLoadingSequenceAcceptsTheGeneratedFolder)
{
    char savedPrefix[512];
    memcpy(savedPrefix, resourcePrefix, sizeof savedPrefix);
    snprintf(resourcePrefix, sizeof resourcePrefix, "FizzbaneResources/");
    LoadEverything();
    EXPECT_NE(backgroundSurface, nullptr);
    EXPECT_NE(boardBackground[1], nullptr);
    EXPECT_NE(zoradSheet, nullptr);
    EXPECT_NE(GetFont(250)->surface, nullptr);
    EXPECT_NE(effectVoices[SndGameStart], nullptr);
    Music_Release();
    SoundEffects_Shutdown();
    memcpy(resourcePrefix, savedPrefix, sizeof savedPrefix);
}
