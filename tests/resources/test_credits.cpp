// test_credits.cpp -- the credits' texts in the generated fonts: every character exists, every line fits the credits band and the ending's badge card.
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include "graphics/font.h"
#include "prefs/prefs.h"
#include "screens/ending.h"
#include "shell/shell.h"

namespace {

// The generated badge ('*' of font 257) is a card over columns 4..268 and rows 26..202 of
// the glyph (the rosette on top reaches higher); its texts keep a margin inside it.
const int CardLeft = 4, CardRight = 268, CardBottom = 202, CardMargin = 8;

class GeneratedCredits : public testing::Test {
  protected:
    char savedPrefix[512];
    bool savedWide = widescreen;
    FontRecord saved[4];
    const int ids[4] = {250, 251, 257, 258};
    void SetUp() override
    {
        memcpy(savedPrefix, resourcePrefix, sizeof savedPrefix);
        snprintf(resourcePrefix, sizeof resourcePrefix, "FizzbaneResources/");
        for (int k = 0; k < 4; k++) {
            FontRecord *font = GetFont(ids[k]);
            saved[k] = *font;
            *font = FontRecord{};
            LoadFont(font, ids[k], fontCharacterSets[ids[k] - FirstFontID]);
        }
    }
    void TearDown() override
    {
        for (int k = 0; k < 4; k++) {
            FontRecord *font = GetFont(ids[k]);
            SDL_FreeSurface(font->surface);
            *font = saved[k];
        }
        memcpy(resourcePrefix, savedPrefix, sizeof savedPrefix);
        widescreen = savedWide;
    }
    // The first character of the text the font lacks, or 0.
    static char Missing(int id, const char *text)
    {
        for (const char *c = text; *c; c++)
            if (GetFont(id)->width[(uint8_t)*c] == 0) return *c;
        return 0;
    }
};

TEST_F(GeneratedCredits, EveryCharacterIsInTheFontsThatDrawIt)
{
    for (int s = 0; s < CreditSections; s++) {
        const char *heading = CreditsTable[s][0];
        EXPECT_EQ(Missing(250, heading), 0) << heading;
        EXPECT_EQ(Missing(251, heading), 0) << heading;
        for (int i = 1; i <= CreditLines; i++)
            EXPECT_EQ(Missing(258, CreditsTable[s][i]), 0) << CreditsTable[s][i];
    }
}

TEST_F(GeneratedCredits, EveryLineFitsTheCreditsBand)
{
    // The band is 300 pixels wide; headings start at its column 50, lines at 70, and a
    // glyph that would cross its edge is not drawn at all.
    for (int s = 0; s < CreditSections; s++) {
        EXPECT_LE(TextWidth(GetFont(250), CreditsTable[s][0]), 300 - 50) << CreditsTable[s][0];
        for (int i = 1; i <= CreditLines; i++)
            EXPECT_LE(TextWidth(GetFont(258), CreditsTable[s][i]), 300 - 70) << CreditsTable[s][i];
    }
}

TEST_F(GeneratedCredits, EveryPageKeepsItsTextsOnTheBadgeCard)
{
    for (bool wide : {false, true}) {
        widescreen = wide;
        for (int page = 0; page < EndingPages; page++) {
            SCOPED_TRACE(testing::Message() << "page " << page << (wide ? " widescreen" : " 4:3"));
            EndingLayout layout;
            LayOutEndingPage(page, &layout);
            int left = layout.badge.h + CardLeft + CardMargin;
            int right = layout.badge.h + CardRight - CardMargin;
            const char *const *section = CreditsTable[page];
            EXPECT_GE(layout.heading.h, left);
            EXPECT_LE(layout.heading.h + TextWidth(GetFont(251), section[0]), right);
            int lineHeight = GetFont(258)->surface->h;
            for (int i = 1; i <= CreditLines; i++) {
                if (!*section[i]) continue;
                const MPoint &pen = layout.line[i - 1];
                EXPECT_GE(pen.h, left) << section[i];
                EXPECT_LE(pen.h + TextWidth(GetFont(258), section[i]), right) << section[i];
                EXPECT_LE(pen.v + lineHeight, layout.badge.v + CardBottom) << section[i];
            }
            // The card lies inside the frame, and inside the band widescreen shows.
            int top = wide ? 60 : 0, bottom = wide ? 420 : 480;
            EXPECT_GE(layout.badge.v + 26, top);
            EXPECT_LE(layout.badge.v + CardBottom, bottom);
        }
    }
}

} // namespace
