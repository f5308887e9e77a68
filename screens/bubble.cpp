// bubble.cpp -- the tutorial's speech bubble: key names filled in, the text typed out beside the talking character.
#include "screens/bubble.h"

#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "graphics/font.h"
#include "opponent/character.h"
#include "prefs/prefs.h"
#include "screens/dialog.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"
#include "video/present.h"

enum {
    MessageFont = 253,
    BubbleBottom = 208, // the portrait's top-right corner: the tail points at the character
    BubbleRight = 236,
    LineHeight = 20,
    Margin = 25, // around the text; the bottom margin holds the tail
    TextInset = 10,
    MinimumWidth = 40,
    TailGlyph = 1,     // the tail's outline, black
    TailFillGlyph = 2, // its inside, white
    TailFromRight = 60,
    TypeInterval = 2,
    LingerTicks = 120,
};
static const int32_t NoBubbleActivity = (int32_t)0xFFFFFFFF;

MRect bubbleRect = {0, 0, BubbleBottom, BubbleRight};
SDL_Surface *messageSurface;
char messageText[MessageWorkSize];

static FontRecord *messageFont;
static const char *typing;     // the next character of messageText to type; null: none
static MPoint typePen;         // where it goes on messageSurface
static int32_t nextTypeTick = NoBubbleActivity;

void PrepareMessages(void)
{
    messageFont = GetFont(MessageFont);
    if (!messageSurface && backgroundSurface) {
        SDL_Rect whole = {0, 0, backgroundSurface->w, backgroundSurface->h};
        messageSurface = SDLU_InitSurface(&whole, 32);
    }
}

// Replaces the first placeholder in out by name; the result is cut to the buffer.
static void ReplaceFirst(char (&out)[MessageWorkSize], const char *placeholder, const char *name)
{
    char *at = strstr(out, placeholder);
    if (!at) return;
    char joined[MessageWorkSize];
    snprintf(joined, sizeof joined, "%.*s%s%s", (int)(at - out), out, name, at + strlen(placeholder));
    memcpy(out, joined, sizeof out);
}

void FillKeyNames(char (&out)[MessageWorkSize], const char *text)
{
    static const char *const placeholders[4] = {"~~", "||", "``", "{{"};
    static const int actions[4] = {KeyLeft, KeyRight, KeyDrop, KeyRotate};
    snprintf(out, sizeof out, "%s", text);
    for (int k = 0; k < 4; k++) ReplaceFirst(out, placeholders[k], KeyName(keyBindings[1][actions[k]]));
}

static int WidestLine(const char *text)
{
    int widest = 0, width = 0;
    for (const uint8_t *c = (const uint8_t *)text;; c++) {
        if (*c == '\n' || *c == 0) {
            if (width > widest) widest = width;
            width = 0;
            if (*c == 0) return widest;
        } else {
            width += (int)messageFont->width[*c];
        }
    }
}

MRect BubbleBoxFor(const char *text)
{
    int width = WidestLine(text);
    if (width < MinimumWidth) width = MinimumWidth;
    int lines = 1;
    for (const char *c = text; *c; c++) lines += *c == '\n';
    MRect box = {(int16_t)(BubbleBottom - (lines + 1) * LineHeight - Margin),
                 (int16_t)(BubbleRight - width - Margin), (int16_t)(BubbleBottom - Margin),
                 BubbleRight};
    // Widescreen shows only a band of the frame's rows: a tall box comes down into it.
    int shownTop = widescreen ? widescreenBand.y : 0;
    if (box.top < shownTop) OffsetMRect(&box, 0, (int16_t)(shownTop - box.top));
    return box;
}

MRect BubbleRectAround(const MRect *box)
{
    MRect r = *box;
    if (r.bottom < BubbleBottom) r.bottom = BubbleBottom;
    return r;
}

static void CopyBubbleToFrame(void)
{
    SDL_Rect area;
    SDLRectFromMRect(&bubbleRect, &area);
    BlitToFrame(messageSurface, &area, &area);
}

static void EraseBubble(void)
{
    SDL_Rect area;
    SDLRectFromMRect(&bubbleRect, &area);
    BlitToFrame(backgroundSurface, &area, &area);
}

// A white box over the background with the dialogs' frame round it (its corners rounded
// from the background saved under them), and the tail below it pointing down at the
// character; the tail's white opens through the frame into the box.
static void DrawEmptyBubble(const MRect *box)
{
    SDL_Rect area;
    SDLRectFromMRect(&bubbleRect, &area);
    BlitSurface(backgroundSurface, &area, messageSurface, &area);
    SaveDialogCorners(messageSurface, box);
    SDL_Rect boxArea;
    SDL_FillRect(messageSurface, SDLRectFromMRect(box, &boxArea), 0xFFFFFF);
    DrawDialogFrame(messageSurface, box);
    SDLU_AcquireSurface(messageSurface);
    MPoint pen = {(int16_t)(box->bottom - 2), (int16_t)(box->right - TailFromRight)};
    MPoint fill = pen;
    // A box moved down leaves the tail less room: only the bubble's rect reaches the
    // frame, so the tail is cut where the character begins.
    DrawChar(messageFont, TailGlyph, &pen, 0, 0, 0, 0);
    DrawChar(messageFont, TailFillGlyph, &fill, 255, 255, 255, 0);
    SDLU_ReleaseSurface(messageSurface);
}

void ShowMessage(const char *text)
{
    FillKeyNames(messageText, text);
    EraseBubble();
    MRect box = BubbleBoxFor(messageText);
    bubbleRect = BubbleRectAround(&box);
    DrawEmptyBubble(&box);
    CopyBubbleToFrame();
    typePen = {(int16_t)(bubbleRect.top + TextInset), (int16_t)(bubbleRect.left + TextInset)};
    typing = messageText;
    nextTypeTick = GameTicks();
    SetCharacterTalking(1);
}

// One character of the text: a line break or a character the font lacks costs no
// time, a drawn one 2 ticks; the end leaves the bubble up for another 2 seconds.
static void TypeNextCharacter(void)
{
    uint8_t c = (uint8_t)*typing++;
    if (c == 0) {
        SetCharacterTalking(0);
        nextTypeTick += LingerTicks;
        typing = nullptr;
    } else if (c == '\n') {
        typePen.v = (int16_t)(typePen.v + LineHeight);
        typePen.h = (int16_t)(bubbleRect.left + TextInset);
    } else if (messageFont->width[c] != 0) {
        SDLU_AcquireSurface(messageSurface);
        DrawChar(messageFont, c, &typePen, 0, 0, 0, 0);
        SDLU_ReleaseSurface(messageSurface);
        CopyBubbleToFrame();
        nextTypeTick += TypeInterval;
    }
}

void TypeMessageStep(void)
{
    if (players[0].control != Autopilot || !TimeHasCome(nextTypeTick)) return;
    if (typing) {
        TypeNextCharacter();
        return;
    }
    EraseBubble();
    nextTypeTick = NoBubbleActivity;
}

void HideMessages(void) { nextTypeTick = NoBubbleActivity; }
