// shell.cpp -- start-up, the main loop, shutdown, program-wide flags and the fatal-error path.
#include "shell/shell.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "audio/sound.h"
#include "game/board.h"
#include "game/draw.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "game/statemachine.h"
#include "graphics/picture.h"
#include "net/portmap.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "prefs/prefs.h"
#include "screens/bubble.h"
#include "screens/dialog.h"
#include "screens/match.h"
#include "screens/menu.h"
#include "screens/online.h"
#include "shell/clock.h"
#include "shell/title.h"
#include "video/gamepad.h"
#include "video/keyboard.h"
#include "video/present.h"
#include "video/window.h"
#include "video/xdisplay.h"

bool quitRequested;
bool showMainMenu = true;
bool needsFullRedraw;
bool pauseRequested;
void (*focusRegainedHook)(void) = DoNothingHook;
char resourcePrefix[512];
SDL_Surface *backgroundSurface;

void DoNothingHook(void) {}

[[noreturn]] void FatalError(const char *message)
{
    char text[1024];
    snprintf(text, sizeof text,
             "Sorry, a critical error has occurred. Please report the following error "
             "message:\n    %s",
             message);
    fprintf(stderr, "%s\n", text);
    ShowErrorBox("Fizzbane", text);
    abort();
}

// From the executable's folder to the installed data folder; the build sets it from
// its install layout.
#ifndef FIZZ_DATA_FROM_BIN
#define FIZZ_DATA_FROM_BIN "../share/fizzbane/"
#endif

enum {
    IconPicture = 400,
    RouterGoodbyeMs = 2000, // the longest the closing program waits for the router's removal
};
static const char resourceFolderName[] = "FizzbaneResources";

static bool UseResourceFolder(const std::string &folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    std::string prefix = std::filesystem::path(folder).lexically_normal().string() + "/";
    if (prefix.size() >= sizeof resourcePrefix) return false; // a cut path would name nothing
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", prefix.c_str());
    return true;
}

void ChooseResourceFolder(const char *basePath)
{
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s/", resourceFolderName);
    std::error_code error;
    if (std::filesystem::is_directory(resourceFolderName, error) || !basePath) return;
    std::string base = basePath;
    if (UseResourceFolder(base + FIZZ_DATA_FROM_BIN + resourceFolderName)) return;
    UseResourceFolder(base + resourceFolderName);
}

// Only a focus gain reported while the game step pumps events repaints the play screen.
static void RequestFullRedraw(void) { needsFullRedraw = true; }

static void OpenWindow(void)
{
    SDL_Rect usable = {0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width, height;
    ComputeWindowSize(usable.w, usable.h, widescreen, crispUpscaling, &width, &height);
    // Full screen from the start: a switch just after opening can lose a race with the
    // window manager.
    OpenGameWindow(width, height, fullscreen, ChooseTheWay);
    // The icon the window manager shows for the window, when the folder has it.
    if (SDL_Surface *icon = LoadPicture(IconPicture, 32)) {
        SDL_SetWindowIcon(gameWindow, icon);
        SDL_FreeSurface(icon);
    }
}

// The end's work that needs no display: the other machine told, the preferences saved,
// the music and the audio device closed. The orderly end and a lost display share it.
static void ShutDown(void)
{
    QuitOnlineGame();
    SavePreferences();
    // A port the router forwards for a game just ended is closed before the program goes;
    // the settings are saved first, as a session that is ending may not wait for the router.
    PortMapShutdown(RouterGoodbyeMs);
    Music_Release();
    SoundEffects_Shutdown();
}

// The X server has gone: the window, its events and SDL's own shutdown went with it. The
// settings and scores are kept and the process ends at once, past the exit handlers.
[[noreturn]] static void DisplayLost(const char *display)
{
    fprintf(stderr,
            "DisplayLost: the connection to the X server of display \"%s\" is broken; the "
            "settings and scores are saved and the game ends\n",
            display);
    ShutDown();
    _exit(EXIT_FAILURE);
}

static void StartUp(void)
{
    char *basePath = SDL_GetBasePath();
    ChooseResourceFolder(basePath);
    SDL_free(basePath);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) FatalError("SDL_Init failed");
    atexit(SDL_Quit);
    InitVideoLayer();
    LoadPreferences();
    // Not before the preferences are read: a save then would put the first-run values
    // over the player's.
    CatchLostDisplay(DisplayLost);
    InitGamepads();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    OpenWindow();
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!FrameSurface) FatalError("SDL_CreateRGBSurface failed");
    ApplyScalingSettings();
    RunTitleScreen();
    if (Music_Current() != 13) Music_Start(13);
}

// The background over one rectangle of the frame.
static void CopyBackgroundOver(const MRect *r)
{
    if (!backgroundSurface) return;
    SDL_Rect area;
    SDLRectFromMRect(r, &area);
    BlitToFrame(backgroundSurface, &area, &area);
}

void RepaintBoardArea(int player)
{
    if (players[player].control == Absent) {
        CopyBackgroundOver(&boardRect[player]);
        return;
    }
    MRect whole = {0, 0, BoardPixelHeight, BoardPixelWidth};
    InvalidateBoardRect(player, &whole);
    PresentBoard(player);
}

void RepaintPlayScreen(void)
{
    if (backgroundSurface) BlitToFrame(backgroundSurface, nullptr, nullptr);
    for (int p = 0; p < 2; p++) DrawSeeThroughIndicator(p);
    // In an online game the previews' wobble is part of what both machines compute, so
    // a repaint on one machine alone redraws them where they stand.
    for (int p = 0; p < 2; p++) {
        if (OnlineRepaintKeepsPreviews())
            DrawPreview(p);
        else
            RestartPreview(p);
    }
    for (int p = 0; p < 2; p++) RepaintBoardArea(p);
    DrawCharacter();
    DrawLevelIndicator();
    for (int p = 0; p < 2; p++) DrawScore(p);
}

// Escape held during play: everything stands still and the boards are hidden, so they
// cannot be studied, until the keys are let go.
static void PauseSequence(void)
{
    OnlinePauseBegins();
    PauseGameClock();
    Music_Pause();
    for (int p = 0; p < 2; p++) CopyBackgroundOver(&boardRect[p]);
    WaitForInputRelease();
    RunDialog(PauseDialog);
    // The key or click that closed the dialog must not reach the game. A game the dialog
    // ended has faded out: the menu waits for the keys instead, in view.
    if (!showMainMenu) WaitForInputRelease();
    for (int p = 0; p < 2; p++) RepaintBoardArea(p);
    Music_Resume();
    ResumeGameClock();
    OnlinePauseEnds();
}

bool MainLoopPass(void)
{
    if (showMainMenu) {
        ShowMainMenu();
        showMainMenu = false;
        if (quitRequested) return false;
    }
    focusRegainedHook = RequestFullRedraw;
    ReadKeyboard();
    if (gameSetUp && onlineGameRunning) {
        OnlineGameStep();
    } else if (gameSetUp) {
        UpdatePlayers();
        AnimateCharacter();
        TypeMessageStep();
    }
    focusRegainedHook = DoNothingHook;
    if (needsFullRedraw && gameSetUp) RepaintPlayScreen();
    needsFullRedraw = false;
    PresentFrame();
    if (gameSetUp && !showMainMenu && pauseRequested) PauseSequence();
    return !quitRequested;
}

int RunProgram(void)
{
    StartUp();
    while (MainLoopPass()) {
    }
    ShutDown();
    return 0;
}
