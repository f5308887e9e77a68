// test_credits.cpp -- the credits' texts in the generated fonts: every character exists, every line fits the credits band and the ending's badge card.
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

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

// The special thanks name every library the game's executable links, and nothing it does
// not: the executable's needed libraries, read from its dynamic section, against the
// names the credits give them. The C and C++ runtimes and the sanitizers' go unnamed.
TEST(CreditedLibraries, AreTheOnesTheGameLinks)
{
    struct Library {
        const char *soname; // the start of its file name
        const char *credited;
    } libraries[] = {
        {"libSDL2-", "SDL2"},   {"libjpeg.", "libjpeg-turbo"}, {"libpng", "libpng"},
        {"libxmp.", "libxmp"}, {"libenet.", "ENet"},          {"libX11.", "Xlib"},
        {"libminiupnpc.", "miniupnpc"}, {"libnatpmp.", "libnatpmp"},
    };
    const char *const runtimes[] = {"libstdc++.", "libm.", "libgcc_s.", "libc.", "ld-linux",
                                    "libasan.", "libubsan."};
    FILE *in = popen("readelf -d fizzbane", "r"); // the tests run in the build folder
    ASSERT_NE(in, nullptr);
    std::string thanks;
    for (int i = 1; i <= CreditLines; i++) thanks += std::string(CreditsTable[6][i]) + "\n";
    std::set<std::string> linked;
    char line[512];
    while (fgets(line, sizeof line, in)) {
        const char *name = strstr(line, "Shared library: [");
        if (!name) continue;
        name += strlen("Shared library: [");
        bool runtime = false, known = false;
        for (const char *r : runtimes) runtime |= strncmp(name, r, strlen(r)) == 0;
        for (const Library &l : libraries)
            if (strncmp(name, l.soname, strlen(l.soname)) == 0) {
                known = true;
                linked.insert(l.credited);
            }
        EXPECT_TRUE(runtime || known) << "linked but not in the credits: " << name;
    }
    ASSERT_EQ(pclose(in), 0) << "readelf could not read the executable";
    ASSERT_FALSE(linked.empty());
    std::set<std::string> words;
    for (size_t at = 0; at < thanks.size();) {
        size_t end = thanks.find_first_of(" ,\n", at);
        if (end == std::string::npos) end = thanks.size();
        words.insert(thanks.substr(at, end - at));
        at = end + 1;
    }
    for (const Library &l : libraries)
        EXPECT_EQ(words.count(l.credited), linked.count(l.credited))
            << l.credited << " in the special thanks:\n" << thanks;
    EXPECT_EQ(thanks.find("stb"), std::string::npos) << "the game no longer decodes with stb";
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
