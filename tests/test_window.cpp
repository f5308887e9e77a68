// test_window.cpp -- opening the game window: full screen from the start, the way of presenting,
// asking again for full screen.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support.h"
#include "video/present.h"
#include "video/window.h"

namespace {

// Sets the render-driver hint over any SDL_RENDER_DRIVER the suite runs with, and
// restores it.
class RenderDriverHint {
  public:
    explicit RenderDriverHint(const char *value)
    {
        const char *old = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        saved = old ? old : "";
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, value, SDL_HINT_OVERRIDE);
    }
    ~RenderDriverHint()
    {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, saved.c_str(), SDL_HINT_OVERRIDE);
    }

  private:
    std::string saved;
};

} // namespace

TEST(GameWindow, FullScreenFromTheStartWithTheWorkedOutSizeForLater)
{
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    OpenGameWindow(800, 450, true, ChooseTheWay);
    ASSERT_TRUE(gameWindow);
    EXPECT_EQ(SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              (Uint32)SDL_WINDOW_FULLSCREEN_DESKTOP);
    int w = 0, h = 0;
    SDL_GetWindowSize(gameWindow, &w, &h);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);
    EXPECT_STREQ(SDL_GetWindowTitle(gameWindow), "Fizzbane (source port v3.0.0)");
    SetFullscreen(false);
    SDL_GetWindowSize(gameWindow, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    CloseGameWindow();
}

TEST(GameWindow, WindowedWhenFullScreenIsOff)
{
    OpenGameWindow(800, 450, false, ChooseTheWay);
    EXPECT_EQ(SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(gameWindow, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    CloseGameWindow();
}

TEST(GameWindow, SoftwareDrawingPresentsThroughTheWindowSurface)
{
    // The dummy driver has no OpenGL: SDL would draw with its software renderer.
    RenderDriverHint none("");
    bool openGL = true;
    EXPECT_EQ(ChoosePresentPath(&openGL), ThroughWindowSurface);
    OpenGameWindow(640, 480, false, ChooseTheWay);
    EXPECT_EQ(presentPath, ThroughWindowSurface);
    EXPECT_EQ(gameRenderer, nullptr);
    CloseGameWindow();
}

TEST(GameWindow, ARendererNamedByTheHintIsUsed)
{
    RenderDriverHint hint("software");
    bool openGL = true;
    EXPECT_EQ(ChoosePresentPath(&openGL), ThroughRenderer);
    EXPECT_FALSE(openGL);
    OpenGameWindow(640, 480, false, ChooseTheWay);
    EXPECT_EQ(presentPath, ThroughRenderer);
    EXPECT_NE(gameRenderer, nullptr);
    CloseGameWindow();
}

TEST(GameWindow, AWindowOpensWhereOpenGLCannotBeHad)
{
    RenderDriverHint hint("opengl"); // no OpenGL on the dummy driver
    OpenGameWindow(640, 480, false, ChooseTheWay);
    ASSERT_NE(gameWindow, nullptr);
    EXPECT_EQ(SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_OPENGL, 0u);
    CloseGameWindow();
}

TEST(GameWindow, OpenGLNamesDrawnInSoftware)
{
    struct Case {
        const char *name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (AMD Radeon Graphics)", false},
    };
    for (const Case &c : cases) EXPECT_EQ(SoftwareOpenGLName(c.name), c.software) << c.name;
}

TEST(GameWindow, FullScreenIsAskedAgainAFewTimesHalfASecondApart)
{
    struct Case {
        bool on;
        int w, h;
        int asked, ticks;
        bool ask;
    } cases[] = {
        {true, 1280, 1024, 0, 100, false}, // covers the display
        {true, 960, 540, 0, 30, true},     // left at its first size
        {true, 1280, 1000, 1, 30, true},   // a window manager kept room for its bar
        {true, 960, 540, 0, 29, false},    // too soon after opening or asking
        {true, 960, 540, 3, 500, false},   // given up: the desktop will not have it
        {false, 960, 540, 0, 500, false},  // windowed
    };
    for (const Case &c : cases)
        EXPECT_EQ(FullScreenNeedsAsking(c.on, c.w, c.h, 1280, 1024, c.asked, c.ticks), c.ask)
            << c.w << "x" << c.h << " asked " << c.asked << " ticks " << c.ticks;
}

// A headless run shows no box. SDL's own boxes, its fallback without a desktop window,
// fork a child that starts zenity; a stand-in zenity first on the PATH tells whether one
// was started.
TEST(ErrorBox, AHeadlessRunStartsNoBoxProgram)
{
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
    std::string folder = ScratchPattern("boxprogram");
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string started = folder + "/started", script = folder + "/zenity";
    FILE *file = fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fprintf(file, "#!/bin/sh\n: >'%s'\n", started.c_str());
    fclose(file);
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char *path = getenv("PATH");
    std::string oldPath = path ? path : "";
    setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    ShowErrorBox("Fizzbane", "a fatal message");
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(started));
}
