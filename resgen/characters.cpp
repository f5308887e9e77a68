// characters.cpp -- the thirteen opponent characters (5000 + set) and their glow masks (5100 + set).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "resgen/paint.h"
#include "resgen/resgen.h"
#include "resgen/scenery.h"

// The fifteen frames are three expressions of five variants each, so a sheet is 15 * 64 = 960
// pixels wide. The shapes below use fixed coordinates for a 64-pixel square with x = 32 as its
// middle, so changing Frame alone does not rescale the art.
enum { Frame = 64, FrameCount = 15 };

// What sits on the head, and how the face is laid out.
enum Headgear { EyeBumps, Fins, PointyEars, Fluff, Tufts, CrystalCrown, RoundEars, Sprout,
                StormCloud, Horns, Drips, Antennae, BowAndGoggles };

// Besides choosing the hat, headgear changes other parts: HeadShape gives Fluff and Drips their
// own outlines, and Face moves the eyes and mouth for EyeBumps and lowers the mouth for Drips.
struct Creature {
    const char *name;
    unsigned skin, belly, gear;
    float rx, ry;  // head radii
    Headgear headgear;
    int eyes;      // 1, 2 or 3
    float eyeSize;
};

// WriteCharacters draws entry i for artSets[i], so the order here decides which set gets which
// creature.
static const Creature creatures[13] = {
    {"Pip", 0x6CCB4A, 0xD8F5A0, 0x6CCB4A, 22, 19, EyeBumps, 2, 1.1f},
    {"Bloop", 0x4AA6F0, 0xCDEBFF, 0x2A78D0, 19, 20, Fins, 2, 1.0f},
    {"Saffi", 0xF0A050, 0xFFE6C0, 0xC86A28, 19, 19, PointyEars, 2, 0.95f},
    {"Flurry", 0xF4F8FF, 0xB8D8F4, 0xFFFFFF, 21, 20, Fluff, 2, 0.9f},
    {"Hoot", 0x5A5AA8, 0xC8C0F0, 0x3A3A80, 20, 20, Tufts, 2, 1.3f},
    {"Quartz", 0x9A8AC0, 0xD8D0F0, 0xC8A8FF, 20, 19, CrystalCrown, 2, 0.9f},
    {"Bramble", 0xA86A3A, 0xF0C890, 0x7A4424, 20, 19, RoundEars, 2, 0.95f},
    {"Mango", 0x4AA848, 0xF4D890, 0x2E7A2A, 19, 21, Sprout, 2, 1.0f},
    {"Nimbus", 0xB0B8CC, 0xE8ECF4, 0xFFE84A, 21, 18, StormCloud, 2, 1.0f},
    {"Ember", 0xE0482A, 0xFFC080, 0xFFE8B0, 20, 19, Horns, 2, 1.0f},
    {"Gloop", 0x7A9A3A, 0xC8DA80, 0x7A9A3A, 21, 20, Drips, 1, 1.6f},
    {"Zorblax", 0xB048D8, 0xF0C0FF, 0x6AFFE8, 19, 21, Antennae, 3, 0.8f},
    {"Professor Fizz", 0xFF9ACB, 0xFFE4F0, 0x5AC8FF, 20, 19, BowAndGoggles, 2, 1.05f},
};

// A frame being drawn, with the three mask layers collected on the way.
struct Portrait {
    // The masks hold partial coverage from 0 to 1 while the frame is drawn; WriteCharacters rounds
    // them to 0 or 1 at the end.
    Canvas colour = MakeCanvas(Frame, Frame, {0, 0, 0});
    GreyMap body = MakeGreyMap(Frame, Frame, 0);  // danger glow
    GreyMap aura = MakeGreyMap(Frame, Frame, 0);  // glow layer 1
    GreyMap gear = MakeGreyMap(Frame, Frame, 0);  // glow layer 2
};

using Distance = std::function<float(float, float)>;

// Paints a shape given by its signed distance, negative inside, sampled at pixel centres. Shapes
// are combined in that distance: min joins two, max keeps their overlap, max with a negated
// distance cuts one out, and subtracting a constant grows and rounds the outline. A null layer
// paints colour without touching a mask.
static void Fill(Portrait &p, const Distance &sd, RGB colour, GreyMap *layer, float alpha = 1)
{
    for (int y = 0; y < Frame; y++)
        for (int x = 0; x < Frame; x++) {
            float a = Coverage(sd(x + 0.5f, y + 0.5f)) * alpha;
            if (a <= 0) continue;
            BlendPixel(p.colour, x, y, colour, a);
            // Taking the larger value keeps overlapping parts from adding up past 1. Because alpha
            // is already in a, a see-through shape also leaves a weaker mask.
            if (layer) layer->at(x, y) = std::max(layer->at(x, y), a);
        }
}

// Soft round shading: light from the upper left, a dark rim.
static void FillShaded(Portrait &p, const Distance &sd, RGB colour, GreyMap *layer, float cx, float cy, float r)
{
    for (int y = 0; y < Frame; y++)
        for (int x = 0; x < Frame; x++) {
            float fx = x + 0.5f, fy = y + 0.5f, d = sd(fx, fy), a = Coverage(d);
            if (a <= 0) continue;
            // The middle of the shape gets 0.62. Half a radius left and up gives 0.62 + 0.175 +
            // 0.225, clamped to 1, and half a radius right and down gives 0.22.
            float l = Clamp01(0.62f - 0.35f * (fx - cx) / r - 0.45f * (fy - cy) / r);
            RGB c = Mix(Darken(colour, 0.35f), Lighten(colour, 0.18f), l);
            // The distance d is negative inside, so the rim starts 1.4 pixels in from the edge and
            // reaches its full 0.9 strength 0.4 pixels in.
            c = Mix(c, Darken(colour, 0.6f), Clamp01(1.4f + d) * 0.9f);
            BlendPixel(p.colour, x, y, c, a);
            if (layer) layer->at(x, y) = std::max(layer->at(x, y), a);
        }
}

// Has to run first in a frame, because it overwrites the colour instead of blending and resets the
// aura.
static void Background(Portrait &p, const Theme &t, int set)
{
    for (int y = 0; y < Frame; y++)
        for (int x = 0; x < Frame; x++) {
            float dx = x + 0.5f - 32, dy = y + 0.5f - 30, r = std::sqrt(dx * dx + dy * dy);
            RGB c = Mix(Lighten(t.accent, 0.1f), Mix(t.skyTop, t.boardTop, 0.5f), Clamp01(r / 40));
            // Eight rays circle the centre, turned by the set number. Where atan2 jumps from pi to
            // -pi the angle times 8 changes by eight whole turns, so no seam shows.
            float rays = 0.5f + 0.5f * std::sin(std::atan2(dy, dx) * 8 + set);
            c = Mix(c, Lighten(c, 0.25f), rays * 0.25f * Clamp01(1 - r / 46));
            p.colour.at(x, y) = c;
            // The aura starts out covering the whole frame; DrawFrame cuts the body out of it once
            // everything is painted.
            p.aura.at(x, y) = 1;
        }
    // A thin frame so the portrait sits on the play screen like a picture.
    Fill(p, [](float x, float y) { return std::fabs(SdBox(x, y, 32, 32, 31.5f, 31.5f, 5)) - 0.9f; },
         Darken(t.accent, 0.55f), nullptr);
}

// Returns the head outline as a function. The radii are captured by value, so the result does not
// depend on the Creature staying alive.
static Distance HeadShape(const Creature &c)
{
    float rx = c.rx, ry = c.ry;
    if (c.headgear == Fluff)
        return [rx, ry](float x, float y) {
            // The ellipse is drawn in by 2 pixels, and a ring of twelve overlapping circles, 30
            // degrees apart, makes the woolly edge.
            float d = SdEllipse(x, y, 32, 36, rx - 2, ry - 2);
            for (int i = 0; i < 12; i++) {
                float a = i / 12.0f * 6.2832f;
                d = std::min(d, SdCircle(x, y, 32 + std::cos(a) * (rx - 3), 36 + std::sin(a) * (ry - 3), 4.2f));
            }
            return d;
        };
    if (c.headgear == Drips)
        return [rx, ry](float x, float y) {
            float d = SdEllipse(x, y, 32, 38, rx, ry - 2);
            // The drips hang at x = 20, 32 and 44 and end at y = 57, 54 and 57. SmoothMin melts
            // them into the chin, where a plain min would leave sharp corners.
            for (int i = 0; i < 3; i++) d = SmoothMin(d, SdSegment(x, y, 20.0f + i * 12, 48, 20.0f + i * 12, 57.0f - i % 2 * 3, 2.6f), 3);
            return d;
        };
    return [rx, ry](float x, float y) { return SdEllipse(x, y, 32, 36, rx, ry); };
}

// Ears, fins, horns and hats; some go behind the head, some in front.
static void Headwear(Portrait &p, const Creature &c, bool front)
{
    RGB skin = Hex(c.skin), gear = Hex(c.gear);
    switch (c.headgear) {
    case EyeBumps:
        if (!front)
            for (int s = -1; s <= 1; s += 2)
                FillShaded(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 10.5f, 20, 8.5f); }, skin,
                           &p.body, 32 + s * 10.5f, 20, 8.5f);
        break;
    case Fins:
        if (!front)
            for (int s = -1; s <= 1; s += 2) {
                // With s = 1 the corners are (46, 28), (61, 18) and (52, 44); s = -1 mirrors them
                // about x = 32. Mirroring reverses the order round the triangle, so SdPolygon has
                // to work for both directions.
                float pts[6] = {32 + s * 14.0f, 28, 32 + s * 29.0f, 18, 32 + s * 20.0f, 44};
                Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 3) - 1; }, gear, &p.gear);
            }
        break;
    case PointyEars:
        if (!front)
            for (int s = -1; s <= 1; s += 2) {
                float pts[6] = {32 + s * 6.0f, 22, 32 + s * 22.0f, 3, 32 + s * 20.0f, 30};
                Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 3) - 1.5f; }, skin, &p.body);
                float in[6] = {32 + s * 10.0f, 21, 32 + s * 20.0f, 8, 32 + s * 18.5f, 25};
                Fill(p, [in](float x, float y) { return SdPolygon(x, y, in, 3); }, gear, &p.gear);
            }
        break;
    case Tufts:
        if (!front)
            for (int s = -1; s <= 1; s += 2) {
                float pts[6] = {32 + s * 6.0f, 20, 32 + s * 20.0f, 4, 32 + s * 18.0f, 24};
                Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 3) - 1; }, gear, &p.gear);
            }
        break;
    case CrystalCrown:
        if (front)
            for (int i = -1; i <= 1; i++) {
                // The middle crystal is 17 high and its tip reaches y = 2; the side ones are 11
                // high and stop at y = 8.
                float h = i == 0 ? 17.0f : 11.0f, x0 = 32 + i * 9.0f;
                float pts[10] = {x0 - 4, 19, x0 - 3.5f, 19 - h * 0.7f, x0, 19 - h, x0 + 3.5f, 19 - h * 0.7f, x0 + 4, 19};
                Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 5); }, gear, &p.gear);
                // The max with x - x0 keeps just the part left of the crystal's axis, which makes
                // a lit facet.
                Fill(p, [pts, x0](float x, float y) { return std::max(SdPolygon(x, y, pts, 5), x - x0); },
                     Lighten(gear, 0.45f), nullptr, 0.7f);
            }
        break;
    case RoundEars:
        if (!front)
            for (int s = -1; s <= 1; s += 2) {
                FillShaded(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 16.0f, 18, 7.5f); }, skin,
                           &p.body, 32 + s * 16.0f, 18, 7.5f);
                Fill(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 16.0f, 18.5f, 4); }, gear, &p.gear);
            }
        break;
    case Sprout:
        if (front) {
            Fill(p, [](float x, float y) { return SdSegment(x, y, 32, 18, 33, 9, 1.2f); }, Hex(0x3A6A20), &p.gear);
            Fill(p, [](float x, float y) { return SdEllipse(x, y, 39, 8, 7, 3.5f); }, Hex(0x7AD84A), &p.gear);
            Fill(p, [](float x, float y) { return SdEllipse(x, y, 26.5f, 10, 5, 2.6f); }, Hex(0x5AB83A), &p.gear);
        }
        break;
    case StormCloud:
        if (!front) {
            for (int i = 0; i < 5; i++) {
                // The five puffs are centred at y = 18, 15, 12, 15 and 18, which arches the cloud
                // over the head.
                float cx = 16 + i * 8.0f, cy = 18 - (i == 2 ? 6 : i % 2 * 3);
                FillShaded(p, [cx, cy](float x, float y) { return SdCircle(x, y, cx, cy, 7.5f); }, skin, &p.body,
                           cx, cy, 7.5f);
            }
        } else {
            float pts[12] = {47, 6, 56, 6, 52, 14, 58, 14, 46, 28, 49, 17};
            Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 6) - 0.4f; }, gear, &p.gear);
        }
        break;
    case Horns:
        if (!front)
            for (int s = -1; s <= 1; s += 2) {
                float pts[6] = {32 + s * 8.0f, 21, 32 + s * 23.0f, 2, 32 + s * 16.0f, 24};
                Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 3) - 1.4f; }, gear, &p.gear);
            }
        break;
    case Antennae:
        if (!front)
            for (int s = -1; s <= 1; s += 2) {
                Fill(p, [s](float x, float y) { return SdSegment(x, y, 32 + s * 5.0f, 18, 32 + s * 14.0f, 5, 1.2f); },
                     Darken(Hex(c.skin), 0.2f), &p.body);
                Fill(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 14.0f, 5, 3.6f); }, gear, &p.gear);
            }
        break;
    case BowAndGoggles:
        if (front) {
            for (int s = -1; s <= 1; s += 2) {
                // Both wings share the corner (40, 15), which the knot drawn after them covers.
                float pts[6] = {40, 15, 40 + s * 10.0f, 9, 40 + s * 10.0f, 21};
                Fill(p, [pts](float x, float y) { return SdPolygon(x, y, pts, 3) - 1.2f; }, Hex(0xFF4A8A), &p.gear);
            }
            Fill(p, [](float x, float y) { return SdCircle(x, y, 40, 15, 3); }, Hex(0xFF7AAA), &p.gear);
            Fill(p, [](float x, float y) { return SdBox(x, y, 32, 24, 19, 1.4f, 1); }, Hex(0x4A3A5A), nullptr);
            for (int s = -1; s <= 1; s += 2) {
                Fill(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 7.0f, 24, 5.5f); }, Hex(0x4A3A5A), nullptr);
                Fill(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 7.0f, 24, 4); }, Hex(c.gear), &p.gear);
                Fill(p, [s](float x, float y) { return SdCircle(x, y, 32 + s * 7.0f - 1.5f, 22.5f, 1.3f); }, {1, 1, 1}, nullptr);
            }
        }
        break;
    default: break;
    }
}

// Expressions: 0 calm, 1 worried, 2 pleased. Variants: 0 rest, 1 and 2 glances, 3 and 4
// blinks. Frame 5 (worried rest) and 6 (worried first glance) double as the two talking
// frames, so their mouths differ; frame 7 doubles as the flinch.
static void Face(Portrait &p, const Creature &c, int expression, int variant)
{
    // Matches the split of f into f / 5 and f % 5 in WriteCharacters, so worried with variant 2 is
    // frame 7.
    int frame = expression * 5 + variant;
    RGB skin = Hex(c.skin), dark = Hex(0x2A1A2A);
    // For EyeBumps the eyes sit on the bumps, so these numbers must agree with the circles at 32
    // +- 10.5, 20 in Headwear.
    float eyeY = c.headgear == EyeBumps ? 20 : 33, spread = c.headgear == EyeBumps ? 10.5f : 8.5f;
    float s = c.eyeSize;
    float px = 0, py = 0.6f;
    if (variant == 1) px = -2.3f * s;
    if (variant == 2) px = 2.3f * s;
    // Replaces the glance that variant 1 has just set. y grows downward, so a negative py looks
    // up.
    if (frame == 6) px = -0.8f, py = -1.6f; // talking: looks up rather than aside
    bool flinch = frame == 7;
    for (int i = 0; i < c.eyes; i++) {
        // One eye sits at 32, two at 32 +- spread, and three at 22, 32 and 42, with the middle one
        // raised by 4 on the next line.
        float ex = c.eyes == 1 ? 32 : c.eyes == 2 ? 32 + (i * 2 - 1) * spread : 32 + (i - 1) * 10.0f;
        float ey = eyeY - (c.eyes == 3 && i == 1 ? 4 : 0);
        float rx = 4.6f * s, ry = 5.4f * s;
        if (flinch) {
            // The left eye becomes a > and the others a <, so on a two-eyed face both points turn
            // inward. The continue below skips the eyeball and the brow.
            float d = i == 0 ? 1.0f : -1.0f;
            Fill(p, [ex, ey, d](float x, float y) {
                return std::min(SdSegment(x, y, ex - 3.5f * d, ey - 3, ex + 2.5f * d, ey, 1.1f),
                                SdSegment(x, y, ex + 2.5f * d, ey, ex - 3.5f * d, ey + 3, 1.1f));
            }, dark, nullptr);
            continue;
        }
        if (variant == 4) {
            float bend = expression == 2 ? -2.2f : 1.8f; // pleased eyes close into happy arcs
            Fill(p, [ex, ey, rx, bend](float x, float y) {
                float t = (x - ex) / rx;
                // Outside the eye's width the parabola would run on, so a distance of 9 stands for
                // well outside and nothing is painted there. Closed eyes leave through the
                // continue too, so a worried blink has no brows.
                return t < -1 || t > 1 ? 9.0f : std::fabs(y - (ey + bend * (1 - t * t))) - 1.0f;
            }, dark, nullptr);
            continue;
        }
        Fill(p, [ex, ey, rx, ry](float x, float y) { return SdEllipse(x, y, ex, ey, rx + 0.9f, ry + 0.9f); }, dark,
             nullptr);
        // The whites go into the gear mask, so the eyes belong to glow layer 2 along with the
        // headgear.
        Fill(p, [ex, ey, rx, ry](float x, float y) { return SdEllipse(x, y, ex, ey, rx, ry); }, {1, 1, 1}, &p.gear);
        float pr = 2.6f * s;
        // On a full glance the pupil reaches 2.3 + 2.6 = 4.9 times s from the eye's middle, past
        // the half width of 4.6, so it is clipped to the eye.
        Fill(p, [=](float x, float y) { return std::max(SdCircle(x, y, ex + px, ey + py, pr), SdEllipse(x, y, ex, ey, rx, ry)); },
             Hex(0x1A1030), nullptr);
        Fill(p, [=](float x, float y) { return SdCircle(x, y, ex + px - pr * 0.35f, ey + py - pr * 0.4f, pr * 0.38f); },
             {1, 1, 1}, nullptr);
        // Painted after the pupil and highlight so that it hides them. The lid is slightly larger
        // than the dark outline and covers that as well.
        if (variant == 3) // half blink: the lid comes down over the top half
            Fill(p, [ex, ey, rx, ry](float x, float y) {
                return std::max(SdEllipse(x, y, ex, ey, rx + 1, ry + 1), y - ey - 0.5f);
            }, Darken(skin, 0.1f), nullptr);
        if (expression == 1) { // worried brows rise toward the middle
            // For a left eye the outer end is at ey - ry - 2 and the inner end 2.5 pixels higher;
            // other eyes mirror this. A single eye has no inner side, so d = 0 makes both ends
            // equally high and the brow flat.
            float d = ex < 32 ? 1.0f : -1.0f;
            if (c.eyes == 1) d = 0;
            Fill(p, [ex, ey, ry, d](float x, float y) {
                return SdSegment(x, y, ex - 4 * (d == 0 ? 1 : d), ey - ry - 2, ex + 3 * (d == 0 ? 1 : d),
                                 ey - ry - 4.5f + (d == 0 ? 2.5f : 0), 1.0f);
            }, dark, nullptr);
        }
    }
    float my = c.headgear == EyeBumps ? 40 : 46;
    if (c.headgear == Drips) my = 47;
    if (expression == 0) {
        Fill(p, [my](float x, float y) {
            // The corners stay at my and the middle sinks to my + 1.6, which gives a slight smile.
            float t = (x - 32) / 5.5f;
            return t < -1 || t > 1 ? 9.0f : std::fabs(y - (my + 1.6f * (1 - t * t))) - 0.9f;
        }, dark, nullptr);
    } else if (expression == 2) {
        // The second term cuts the ellipse off above my - 0.5, leaving an open mouth with a
        // straight upper edge.
        Fill(p, [my](float x, float y) { return std::max(SdEllipse(x, y, 32, my, 7, 6), my - 0.5f - y); }, dark, nullptr);
        Fill(p, [my](float x, float y) {
            return std::max(std::max(SdEllipse(x, y, 32, my, 7, 6), my - 0.5f - y), -SdCircle(x, y, 32, my + 7, 4) );
        }, Hex(0x3A1A2A), nullptr);
        // Clipping the tongue to a slightly smaller ellipse leaves a dark rim below it.
        Fill(p, [my](float x, float y) { return std::max(SdCircle(x, y, 32, my + 6.5f, 3.6f), SdEllipse(x, y, 32, my, 6.6f, 5.6f)); },
             Hex(0xFF7A8A), nullptr);
        for (int side = -1; side <= 1; side += 2)
            Fill(p, [side, my](float x, float y) { return SdEllipse(x, y, 32 + side * 13.0f, my - 3, 3.6f, 2.2f); },
                 Hex(0xFF8AA0), nullptr, 0.55f);
    } else if (frame == 5) { // talking, wide
        Fill(p, [my](float x, float y) { return SdEllipse(x, y, 32, my + 1, 4.2f, 4.6f); }, dark, nullptr);
        Fill(p, [my](float x, float y) { return std::max(SdEllipse(x, y, 32, my + 3.5f, 3, 1.8f), SdEllipse(x, y, 32, my + 1, 4.2f, 4.6f)); },
             Hex(0xFF7A8A), nullptr);
    } else if (frame == 6) { // talking, half shut
        Fill(p, [my](float x, float y) { return SdEllipse(x, y, 32, my + 0.5f, 3.6f, 2.0f); }, dark, nullptr);
    } else if (flinch) {
        Fill(p, [my](float x, float y) { return SdBox(x, y, 32, my, 6.5f, 2.8f, 1.5f); }, dark, nullptr);
        // The teeth are 1.2 pixels smaller on each side than the dark box, which leaves an even
        // outline.
        Fill(p, [my](float x, float y) { return SdBox(x, y, 32, my, 5.3f, 1.6f, 0.8f); }, {1, 1, 1}, nullptr);
    } else { // worried wobble
        Fill(p, [my](float x, float y) {
            // The line is 14 pixels wide, and 14 * 0.9 = 12.6 radians gives about two full waves.
            if (x < 25 || x > 39) return 9.0f;
            return std::fabs(y - (my + 1 + std::sin((x - 25) * 0.9f) * 1.1f)) - 0.85f;
        }, dark, nullptr);
    }
    // Covers frames 5 to 9, so the talking frames and the flinch sweat too.
    if (expression == 1) // a drop of sweat
        Fill(p, [](float x, float y) { return SmoothMin(SdCircle(x, y, 51, 30, 2.6f), SdSegment(x, y, 51, 24, 51, 29, 0.3f), 2); },
             Hex(0x8AD8FF), nullptr);
}

// Paints back to front, so a later step covers the earlier ones. Expects a fresh Portrait, because
// the masks only grow while shapes are added.
static void DrawFrame(Portrait &p, const Creature &c, const Theme &t, int set, int expression, int variant)
{
    Background(p, t, set);
    RGB skin = Hex(c.skin);
    // Shoulders, then the head with its gear behind and in front.
    FillShaded(p, [](float x, float y) { return SdEllipse(x, y, 32, 70, 24, 16); }, Darken(skin, 0.08f), &p.body, 32,
               62, 20);
    Headwear(p, c, false);
    Distance head = HeadShape(c);
    FillShaded(p, head, skin, &p.body, 32, 34, c.ry);
    // At 0.55 alpha the belly colour lets the shading show through. It still passes the 0.5 cut
    // for the mask where it is nearly or fully covered, but a lower alpha than 0.5 would drop it
    // from the gear mask.
    Fill(p, [&c](float x, float y) { return SdEllipse(x, y, 32, 44, c.rx * 0.62f, c.ry * 0.42f); }, Hex(c.belly),
         &p.gear, 0.55f);
    Headwear(p, c, true);
    Face(p, c, expression, variant);
    // Must come last, when the body mask is complete. An edge pixel with body 0.6 leaves aura 0.4,
    // so after rounding it belongs to the body alone. Gear is not subtracted, so a horn outside
    // the head lies in both glow layers.
    for (size_t i = 0; i < p.aura.v.size(); i++) p.aura.v[i] = Clamp01(p.aura.v[i] - p.body.v[i]);
}

static bool WriteCharacters(const std::string &resources, const std::string &)
{
    for (int i = 0; i < 13; i++) {
        int set = artSets[i];
        const Theme &t = ThemeOfSet(set);
        Canvas sheet = MakeCanvas(Frame * FrameCount, Frame, {0, 0, 0});
        GreyMap masks = MakeGreyMap(Frame * FrameCount, Frame * 3, 0);
        for (int f = 0; f < FrameCount; f++) {
            // A new Portrait for each frame keeps the masks of one expression out of the next.
            Portrait p;
            DrawFrame(p, creatures[i], t, set, f / 5, f % 5);
            Paste(sheet, p.colour, f * Frame, 0);
            // The mask sheet is three frames high: body on top, aura in the middle, gear at the
            // bottom. The glow layers are told apart by this order alone.
            const GreyMap *rows[3] = {&p.body, &p.aura, &p.gear};
            for (int r = 0; r < 3; r++)
                for (int y = 0; y < Frame; y++)
                    for (int x = 0; x < Frame; x++)
                        masks.at(f * Frame + x, r * Frame + y) = rows[r]->at(x, y) >= 0.5f ? 1 : 0;
        }
        // Stops at the first failed write: the masks are not tried when the sheet fails, and later
        // sets are not made.
        if (!WritePNG(resources, 5000 + set, sheet) || !WriteDarknessPNG(resources, 5100 + set, masks))
            return false;
    }
    return true;
}

static GeneratorEntry charactersEntry("characters", WriteCharacters);
