// title.cpp -- the title screen and the start-up loading sequence.
#include "shell/title.h"

#include <SDL.h>

#include "audio/sound.h"
#include "game/draw.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "prefs/prefs.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/present.h"

enum { TitlePicture = 300, TitleHoldTicks = 150, VersionFont = 258, MenuMusic = 13 };

// The size each shared picture's readers take for granted.
struct SharedPicture {
    int number;
    SDL_Surface *const *surface;
    int width, height;
};

static const SharedPicture sharedPictures[] = {
    {1001, &backgroundSurface, 640, 480},
    {1000, &boardBackground[0], BoardPixelWidth, BoardPixelHeight - 24},
    {1005, &boardBackground[1], BoardPixelWidth, BoardPixelHeight - 24},
    {200, &zoradSheet, 28 * 24, 11 * 24}, // 28 pictures of 11 kinds and weight maps
    {201, &zoradMask, 28 * 24, 11 * 24},
    {202, &tintMask, 28 * 24, 11 * 24},
    {205, &blastSheet, 14 * 72, 72}, // 14 blast frames of 72 x 72
    {206, &blastWeights, 14 * 72, 72},
    {203, &bigGlyphs, 41 * 16, 32}, // 41 glyphs of 16 x 32
    {204, &bigGlyphMask, 41 * 16, 32},
    {1002, &nextPairBackdrop, 32, 72},
};

static void CheckSharedPictureSizes(void)
{
    for (const SharedPicture &p : sharedPictures) {
        int number = p.number;
        // Without picture 1005 the right board shows picture 1000, checked as such.
        if (number == 1005 && !PictureExists(1005)) number = 1000;
        RequirePictureSize("LoadEverything", number, *p.surface, p.width, p.height);
    }
}

static void PlaceLevelIndicator(void)
{
    levelRect = {0, 0, 32, 64};
    PlaceMRect(&levelRect, 0.5, 0.65);
}

void LoadTitleNeeds(void)
{
    SoundEffects_Open();
    LoadFonts();
}

void LoadTheRest(void)
{
    SoundEffects_Load();
    if (backgroundSurface) SDL_FreeSurface(backgroundSurface);
    backgroundSurface = LoadPicture(1001, 32);
    LoadBoardPictures();
    InitPreview();
    InitScoreDisplay();
    CheckSharedPictureSizes();
    InitSeeThroughIndicator();
    InitCharacter();
    PlaceLevelIndicator();
    ResetGameClock();
    PlaceBoards();
    // The score text fonts, the big A and B of the match flow, the fragment paths
    // and the swing of the turning pair need nothing more here: the fonts are looked
    // up where they are drawn and the tables are built when the program starts.
    ClearDirtyMaps();
    CreateBoardSurfaces();
}

void LoadEverything(void)
{
    LoadTitleNeeds();
    LoadTheRest();
}

void DrawTitle(void)
{
    static const char version[] = "Source port v3.0.0";
    SDLU_AcquireSurface(FrameSurface);
    DrawPicture(FrameSurface, TitlePicture);
    MPoint pen = {(int16_t)(widescreen ? 404 : 464), 4};
    const FontRecord *font = GetFont(VersionFont);
    DrawText(font, version, &pen, 50, 50, 50, 1);
    SDLU_ReleaseSurface(FrameSurface);
}

void HoldTitle(void (*meanwhile)(void))
{
    int32_t start = RawTicks();
    // Work done here is part of the hold, which stays 2.5 s unless the work takes longer.
    if (meanwhile) meanwhile();
    while ((uint32_t)(RawTicks() - start) < (uint32_t)TitleHoldTicks) {
        if (MouseButtonHeld()) break;
        PresentFrame();
        IdleAndPump();
    }
}

static void PresentBlack(void)
{
    SDL_FillRect(FrameSurface, nullptr, 0);
    PresentFrame();
}

void RunTitleScreen(void)
{
    PresentBlack();
    // The title comes first; what it does not need loads while it is held.
    LoadTitleNeeds();
    DrawTitle();
    Music_Start(MenuMusic);
    FadeIn();
    HoldTitle(LoadTheRest);
    // The click that ended the hold must not reach the menu.
    WaitForInputRelease();
    FadeOut();
    PresentBlack();
}
