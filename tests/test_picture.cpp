// test_picture.cpp -- resource paths and picture loading from a temporary resource folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/picture.h"
#include "shell/shell.h"
#include "support.h"

// Checks how resource files are named, found, decoded and drawn, and which resource folder
// start-up chooses. The picture tests write small pictures into a temporary folder, then read
// pixels back from the surface that LoadPicture returns or that DrawPicture paints on. The folder
// tests build a scratch directory tree and call ChooseResourceFolder, which leaves its answer in
// the global resourcePrefix. That global and the working directory belong to the whole process, so
// the fixture puts both back after each test.
static std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // Three bytes a pixel with no padding between rows: 5 by 3 gives 45 bytes. The cast comes
    // first so that the whole product is worked out in size_t.
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    return rgb;
}

TEST(ResourcePath, FormatsKindNumberAndExtension)
{
    TempResourceFolder folder;
    EXPECT_EQ(std::string(ResourcePath("PICT", 300, ".jpg")), folder.path() + "/PICT_300.jpg");
    // Number 0 drops the underscore as well as the number.
    EXPECT_EQ(std::string(ResourcePath("PICT", 0, ".png")), folder.path() + "/PICT.png");
    EXPECT_EQ(std::string(ResourcePath("snd", 128, ".wav")), folder.path() + "/snd_128.wav");
}

TEST(Pictures, JPEGIsPreferredOverPNG)
{
    TempResourceFolder folder;
    folder.WritePNG(300, 8, 8, Solid(8, 8, 0, 0, 255).data());
    // Same number, other colour: blue in the PNG and red in the JPEG, so the pixel read back tells
    // which file was used.
    folder.WriteJPEG(300, 8, 8, Solid(8, 8, 255, 0, 0).data());
    SDL_Surface *s = LoadPicture(300, 0);
    ASSERT_NE(s, nullptr);
    uint8_t rgb[3];
    SDLU_GetPixel(s, 4, 4, rgb);
    // JPEG is lossy, so the colour is checked against bounds and not for equality.
    EXPECT_GT(rgb[0], 200);
    EXPECT_LT(rgb[2], 60);
    SDL_FreeSurface(s);
}

TEST(Pictures, PNGAloneLoadsExactly)
{
    TempResourceFolder folder;
    std::vector<uint8_t> rgb = Solid(5, 3, 10, 20, 30);
    // Only the red byte changes, so this pixel becomes 200, 20, 30, or 0xC8141E. A single odd
    // pixel in a corner would show up a mirrored or flipped picture.
    rgb[3 * 4 + 0] = 200; // pixel (4, 0)
    folder.WritePNG(1001, 5, 3, rgb.data());
    EXPECT_TRUE(PictureExists(1001));
    SDL_Surface *s = LoadPicture(1001, 32);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 5);
    EXPECT_EQ(s->h, 3);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    // The mask leaves the top byte out of the comparison; 10, 20, 30 is 0x0A, 0x14, 0x1E.
    EXPECT_EQ(Pixel32At(s, 0, 2) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(Pixel32At(s, 4, 0) & 0xFFFFFF, 0xC8141Eu);
    SDL_FreeSurface(s);
}

TEST(Pictures, AbsentPictureGivesNoSurface)
{
    TempResourceFolder folder;
    EXPECT_FALSE(PictureExists(1234));
    EXPECT_EQ(LoadPicture(1234, 32), nullptr);
    // The fill colour is there to show that drawing an absent picture leaves the destination
    // alone.
    SDL_Surface *dest = MakeSurface32(4, 4, 0x123456);
    DrawPicture(dest, 1234);
    EXPECT_EQ(Pixel32At(dest, 0, 0), 0x123456u);
    SDL_FreeSurface(dest);
}

TEST(Pictures, UndecodableFileGivesAnEmptySurface)
{
    TempResourceFolder folder;
    folder.WriteFile("PICT_77.png", "not a picture", 13);
    SDL_Surface *s = LoadPicture(77, 8);
    // Unlike an absent picture, a file that exists but cannot be decoded gives a surface of no
    // size, which the caller still has to free.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 0);
    EXPECT_EQ(s->h, 0);
    SDL_FreeSurface(s);
}

TEST(Pictures, DepthEightReadsBackTheNearestGrey)
{
    TempResourceFolder folder;
    folder.WritePNG(201, 2, 2, Solid(2, 2, 90, 120, 150).data()); // mean 120
    SDL_Surface *s = LoadPicture(201, 8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BitsPerPixel, 8);
    uint8_t rgb[3];
    SDLU_GetPixel(s, 1, 1, rgb);
    EXPECT_EQ(rgb[0], 120);
    EXPECT_EQ(rgb[2], 120);
    // The stored byte is a palette index, not the grey itself: index 135 reads back as grey 120,
    // which is 255 - 135.
    EXPECT_EQ(Pixel8At(s, 1, 1), 135);
    SDL_FreeSurface(s);
}

TEST(Pictures, DrawPictureCopiesOnlyWhatFitsAtTheClipOrigin)
{
    TempResourceFolder folder;
    folder.WritePNG(303, 10, 10, Solid(10, 10, 0, 255, 0).data());
    SDL_Surface *dest = MakeSurface32(6, 6, 0);
    // The clip covers 2 to 5 both ways, so (1, 1) lies just outside it and (5, 5) is its last
    // pixel.
    SDL_Rect clip = {2, 2, 4, 4};
    SDL_SetClipRect(dest, &clip);
    DrawPicture(dest, 303);
    EXPECT_EQ(Pixel32At(dest, 1, 1), 0u);
    EXPECT_EQ(Pixel32At(dest, 2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel32At(dest, 5, 5) & 0xFFFFFF, 0x00FF00u);
    SDL_FreeSurface(dest);
}

// Start-up's choice of the resource folder, from a scratch tree: a working directory, and
// an installed game with bin/ and share/fizzbane/ under one prefix.
class ResourceFolderChoice : public testing::Test {
  protected:
    std::filesystem::path root, work, bin, data;
    // Both saved values are taken while the fixture is constructed, before SetUp changes the
    // directory.
    std::filesystem::path savedDirectory = std::filesystem::current_path();
    std::string savedPrefix = resourcePrefix;

    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("fizz-folders-" + std::to_string(getpid()));
        // The process id keeps test processes running side by side out of each other's trees.
        work = root / "work";
        bin = root / "prefix" / "bin";
        data = root / "prefix" / "share" / "fizzbane" / "FizzbaneResources";
        for (const auto &d : {work, bin}) std::filesystem::create_directories(d);
        // The first candidate is a relative path, so the test must stand in its own empty
        // directory.
        std::filesystem::current_path(work);
    }
    void TearDown() override
    {
        // Leaves the scratch tree before deleting it, so the process does not stay in a removed
        // directory.
        std::filesystem::current_path(savedDirectory);
        std::filesystem::remove_all(root);
        snprintf(resourcePrefix, sizeof resourcePrefix, "%s", savedPrefix.c_str());
    }
    std::string Chosen(const char *base)
    {
        ChooseResourceFolder(base);
        return resourcePrefix;
    }
};

TEST_F(ResourceFolderChoice, WorkingDirectoryThenInstalledDataThenBesideTheExecutable)
{
    const std::string base = bin.string() + "/";
    // All three candidates exist at first and are removed in order of preference, so each call has
    // to fall through to the next.
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(bin / "FizzbaneResources");
    std::filesystem::create_directories(work / "FizzbaneResources");
    EXPECT_EQ(Chosen(base.c_str()), "FizzbaneResources/") << "the working directory's first";
    std::filesystem::remove(work / "FizzbaneResources");
    EXPECT_EQ(Chosen(base.c_str()), data.string() + "/") << "then the installed data, path made plain";
    std::filesystem::remove(data);
    EXPECT_EQ(Chosen(base.c_str()), (bin / "FizzbaneResources").string() + "/")
        << "then beside the executable";
    std::filesystem::remove(bin / "FizzbaneResources");
    EXPECT_EQ(Chosen(base.c_str()), "FizzbaneResources/") << "none: the name the failure names";
    // The installed folder is back, so the next answer shows that a null base path keeps it from
    // being found.
    std::filesystem::create_directories(data);
    EXPECT_EQ(Chosen(nullptr), "FizzbaneResources/") << "no base path known: only the working directory";
}

TEST_F(ResourceFolderChoice, AFileOfThatNameIsNoFolder)
{
    // Only the parent is made, leaving the last name free for a plain file.
    std::filesystem::create_directories(data.parent_path());
    FILE *f = fopen(data.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::filesystem::create_directories(bin / "FizzbaneResources");
    EXPECT_EQ(Chosen((bin.string() + "/").c_str()), (bin / "FizzbaneResources").string() + "/");
}
