// scenery.h -- the level themes and the scenery painters shared by the level art and the screens.
#pragma once
#include "resgen/paint.h"

// One level's look. Sets 0..11 are the ladder, set 13 the tutorial.
struct Theme {
    int set;
    RGB skyTop, skyBottom; // the play screen's sky
    RGB far, near;         // silhouette layers
    RGB boardTop, boardBottom, boardPattern; // the quiet board background
    RGB accent;            // rims, sparkles, the backdrop frame
    int pattern;           // board pattern 0..6
};

// The theme of a picture set (13 for the tutorial).
const Theme &ThemeOfSet(int set);
extern const int artSets[13];

// The set's landscape over a whole canvas of any size (play screens, menus, ending pages).
void PaintScenery(Canvas &c, const Theme &t, int seed);

// Helpers the screens use too.
void Ridge(Canvas &c, float baseY, float amplitude, float frequency, int seed, RGB colour,
           float sharp = 0);
void StarField(Canvas &c, int count, int seed, float maxY, float brightness);
void Clouds(Canvas &c, float y, float height, RGB colour, float amount, int seed);
void Sparkles(Canvas &c, int count, int seed, RGB colour, float y0, float y1);
// A round candy drawn large (title screens, menus): colour index 0..6.
void BigCandy(Canvas &c, float cx, float cy, float r, int colour);
