// compose.cpp -- turns a track's plan into a module: harmony, bass, chords, melody and drums.
#include "resgen/compose.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resgen/synth.h"

// Indexed by the plan's mode, so the rows must keep the order of that enum. Each row rises within
// 0..11; ScaleSemis relies on that when it adds octaves.
static const int kScales[7][7] = {
    {0, 2, 4, 5, 7, 9, 11}, // major
    {0, 2, 3, 5, 7, 8, 10}, // natural minor
    {0, 2, 3, 5, 7, 9, 10}, // dorian
    {0, 2, 4, 5, 7, 9, 10}, // mixolydian
    {0, 2, 3, 5, 7, 8, 11}, // harmonic minor
    {0, 1, 3, 5, 7, 8, 10}, // phrygian
    {0, 2, 4, 6, 7, 9, 11}, // lydian
};

// ParseChord fills in the harmony and ParseProgression the place in time. There are always at
// least two intervals, so the bass and chord writers read intervals[0] as the third and
// intervals[1] as the fifth without checking.
struct Chord {
    int degree;                 // 0..6
    int root;                   // semitones above the key note, 0..11
    std::vector<int> intervals; // above the root: third, fifth and perhaps seventh
    bool raised;                // third raised to major outside the scale
    int start, length;          // steps from the start of the section
};

// Chord positions count from the section's start, while start itself counts from the top of the
// song; writers add the two to find a row.
struct Section {
    char kind;
    int bars, start; // start: first row in the song
    std::vector<Chord> chords;
};

// start and length are steps within one bar. contour is in scale steps from the bar's first note,
// not semitones, so the same motif fits over different chords.
struct MotifNote {
    int start, length, contour;
    bool restAfter;
};
typedef std::vector<MotifNote> Motif;

typedef std::array<ModCell, kModChannels> Row;

// The piece being composed: the plan, the growing rows, and the instruments made so far.
struct Song {
    const TrackPlan *plan;
    const int *scale;
    int barSteps;
    std::vector<Row> rows;
    std::vector<Section> sections;
    Rng rng;
    Module module;
    // Sample numbers count from 1, as AddSample returns them.
    int bassSample = 0, leadSample = 0, chordSample = 0;
    int drumSample[10] = {};
    std::map<std::vector<int>, int> voicingSamples;
    std::map<std::string, Motif> motifs;
    // These carry over from bar to bar and section to section, so voices move on from where they
    // were. A lastPitch of -1 means that no melody note has been sung yet.
    int lastVoicing = 57, lastBass = 38, lastPitch = -1;
    // Keeps a pointer to the plan, which must outlive the Song. A step is a quarter of a beat: 16
    // to a bar of four beats, 12 to a bar of three.
    explicit Song(const TrackPlan &p)
        : plan(&p), scale(kScales[(int)p.mode]), barSteps(p.beatsPerBar * 4), rng(p.seed) {}
};

// C++ division rounds toward zero, but scale steps below the key note need rounding down.
// FloorDiv(-1, 7) is -1 and Mod(-1, 7) is 6. Both expect a positive b.
static int FloorDiv(int a, int b) { return (a >= 0 ? a : a - b + 1) / b; }
static int Mod(int a, int b) { return ((a % b) + b) % b; }

// Semitones above the key note of scale step idx (any integer, octaves included).
static int ScaleSemis(const Song &song, int idx)
{
    // In major, step 9 is 4 + 12 = 16 semitones and step -1 is 11 - 12 = -1.
    return song.scale[Mod(idx, 7)] + 12 * FloorDiv(idx, 7);
}

// ---- harmony -------------------------------------------------------------------------

static Chord ParseChord(const Song &song, const std::string &word)
{
    Chord c{};
    // The first character is the degree, '1' to '7'; anything outside that is pulled to the
    // nearest end.
    c.degree = std::clamp(word[0] - '1', 0, 6);
    std::vector<int> tones = {ScaleSemis(song, c.degree), ScaleSemis(song, c.degree + 2),
                              ScaleSemis(song, c.degree + 4)};
    // Stacking every other scale step gives the triad, and '+' adds one more, the seventh.
    if (word.find('+') != std::string::npos) tones.push_back(ScaleSemis(song, c.degree + 6));
    // '^' acts on minor thirds alone. In natural minor, "5^" starts as 7, 10, 14; the middle tone
    // becomes 11, so the intervals are 4 and 7, a major chord. The intervals must be taken after
    // this change.
    if (word.find('^') != std::string::npos && tones[1] - tones[0] == 3) {
        tones[1]++;
        c.raised = true;
    }
    c.root = tones[0] % 12;
    for (size_t i = 1; i < tones.size(); i++) c.intervals.push_back(tones[i] - tones[0]);
    return c;
}

// One word per bar; the words repeat until the section is full.
static std::vector<Chord> ParseProgression(const Song &song, const char *text, int bars)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<Chord> chords;
    for (int bar = 0; bar < bars; bar++) {
        // The text must hold at least one word, since the bar number is taken modulo the word
        // count.
        std::string word = words[bar % words.size()];
        std::vector<std::string> parts;
        std::istringstream split(word);
        // A word such as "1-5" splits its bar evenly, giving each chord 8 of 16 steps or 6 of 12.
        for (std::string p; std::getline(split, p, '-');) parts.push_back(p);
        int each = song.barSteps / (int)parts.size();
        for (size_t i = 0; i < parts.size(); i++) {
            Chord c = ParseChord(song, parts[i]);
            c.start = bar * song.barSteps + (int)i * each;
            c.length = each;
            chords.push_back(c);
        }
    }
    return chords;
}

// Returns a reference into the section, and BassPitch compares addresses to see whether two steps
// share a chord, so this must not return a copy. A step inside no chord gets the section's last
// one.
static const Chord &ChordAt(const Section &s, int step)
{
    for (const Chord &c : s.chords)
        if (step >= c.start && step < c.start + c.length) return c;
    return s.chords.back();
}

// ---- writing cells ---------------------------------------------------------------------

// The module note for a MIDI note on an instrument whose C-2 sounds as base, folded by
// octaves into the three playable ones.
static int ModNote(int midi, int base)
{
    // A MIDI note equal to base gets index 12, the C-2 of the instrument. One at base - 13 gives
    // -1 and is folded up to 11: the same note name, an octave higher.
    int note = 12 + midi - base;
    while (note < 0) note += 12;
    while (note >= kModNotes) note -= 12;
    return note;
}

// Sets note and sample but leaves the effect column as it is, so an effect written to the row
// beforehand stays with the note. The row must lie inside the song.
static void PutNote(Song &song, int channel, int row, int midi, int sample, int base)
{
    ModCell &c = song.rows[row][channel];
    c.note = ModNote(midi, base);
    c.sample = sample;
}

static void PutEffect(Song &song, int channel, int row, int effect, int param)
{
    if (row >= (int)song.rows.size()) return;
    ModCell &c = song.rows[row][channel];
    // The first effect on a cell wins. Both fields are tested because effect 0 with a parameter is
    // a real effect, the arpeggio.
    if (c.effect == 0 && c.param == 0) c.effect = effect, c.param = param;
}

// Silences a channel: volume 0 until the next note brings its sample's own volume back.
static void PutCut(Song &song, int channel, int row)
{
    // A row where a note starts is left alone, since the cut would mute that note.
    if (row < (int)song.rows.size() && song.rows[row][channel].note < 0)
        PutEffect(song, channel, row, 0xC, 0);
}

static int AddSample(Song &song, ModSample sample, int volume)
{
    sample.volume = volume;
    song.module.samples.push_back(sample);
    // The size after the push is the sample's number counted from 1, which is what the cells
    // store.
    return (int)song.module.samples.size();
}

// ---- drums -----------------------------------------------------------------------------

struct DrumBars {
    // Each string is one bar with one character per step. Drums reads barSteps characters, so a
    // style of 12-step bars needs a plan with three beats per bar and the others need four.
    const char *intro, *main, *alt, *bridge, *fill;
};

// One drum channel: where a kick meets a snare or a crash, a combined sample plays.
// K kick, k soft kick, S snare, g ghost snare, h closed hat, o open hat, C kick and crash,
// X kick and clap, P clap, T high tom, L low tom, s shaker.
static const DrumBars kDrumBars[] = {
    {"K.h.h.h.K.h.h.h.", "K.h.S.h.K.hKS.h.", "K.hhS.h.K.hKS.ho", "K.......S.......", "K.h.S.h.T.T.L.SS"},
    {"K.h.K.h.K.h.K.h.", "K.hoX.hoK.hoX.ho", "KhhoXhhoKhhoXhho", "K...X...K...X...", "K.hoX.hoX.X.XXXX"},
    {"K.h.h.h.K.h.h.h.", "K.hhS.hhK.KhS.hh", "K.ohS.ohK.KoS.oh", "K.h.h.h.S.h.h.h.", "K.hhS.hhSSTTLLSS"},
    {"K.......h.......", "K.h.h.hKS.h.h.h.", "K.h.hKh.S.h.hKhg", "K...h...S...h...", "K.h.h.h.S.TTL.LL"},
    {"h.h.h.h.h.h.h.h.", "K.h.S.hK.KhgS.hg", "K.hgS.hK.KhgS.oh", "K.......S..K....", "K.hgS.hKSSTTLLSS"},
    {"o...o.h.o...o.h.", "K...P.h.k...P.h.", "o...P.h.o..hP.h.", "o...o.h.o...o.h.", "K...P.h.T.T.L.L."},
    {"K...h...h...", "K...h.h.S.h.", "K.h.S.h.S.h.", "K...........", "K...S.S.TTLL"},
    {"K.h.K.h.K.h.K.h.", "K.KhS.KhK.KhS.Kh", "KKKhS.KhKKKhS.Kh", "K.h.S.h.K.h.S.h.", "KKSSKKSSTTTTLLLL"},
};

static const char *DrumBar(const Song &song, const Section &s, int bar)
{
    const DrumBars &d = kDrumBars[(int)song.plan->drumStyle];
    // Tested before the section kind, so an intro ends with its fill too. An eight-bar verse plays
    // main three times, alt, main three times, then the fill.
    if (bar == s.bars - 1) return d.fill;
    switch (s.kind) {
    case 'I': return d.intro;
    case 'B': return d.alt;
    case 'C': return d.bridge;
    default: return bar % 4 == 3 ? d.alt : d.main;
    }
}

static void MakeDrumSamples(Song &song)
{
    // The volumes follow the order of the Drum enum, as do the letters of codes in Drums; the
    // three must change together.
    static const int volumes[10] = {64, 54, 26, 28, 60, 60, 46, 50, 52, 24};
    for (int d = 0; d < 10; d++)
        song.drumSample[d] = AddSample(song, MakeDrum((Drum)d, song.plan->kit), volumes[d]);
}

static void Drums(Song &song, const Section &s)
{
    for (int bar = 0; bar < s.bars; bar++) {
        const char *pattern = DrumBar(song, s, bar);
        for (int step = 0; step < song.barSteps; step++) {
            char c = pattern[step];
            if (bar == 0 && step == 0 && s.kind != 'I') c = 'C'; // a crash opens each section
            static const char codes[] = "KShoCXPTLs";
            // A letter's position in codes is its drum number. Ghost snares and soft kicks borrow
            // the snare's and the kick's place and are told apart below by a volume effect of 16
            // or 36. strchr also matches the closing zero, which the next line rejects.
            const char *found = c == 'g' ? codes + 1 : c == 'k' ? codes : strchr(codes, c);
            if (c == '.' || !found || !*found) continue;
            int drum = (int)(found - codes), row = s.start + bar * song.barSteps + step;
            song.rows[row][kDrumChannel].note = DrumPlayNote((Drum)drum);
            song.rows[row][kDrumChannel].sample = song.drumSample[drum];
            if (c == 'g') PutEffect(song, kDrumChannel, row, 0xC, 16);
            if (c == 'k') PutEffect(song, kDrumChannel, row, 0xC, 36);
        }
    }
}

// ---- bass ------------------------------------------------------------------------------

// R root, O octave, F fifth, T third, A a step leading to the next chord's root;
// '-' holds, '.' silences.
static const char *const kBassBars[] = {
    "R-R-R-R-R-R-R-R-", "R-O-R-O-R-O-R-O-", "R-----R-R-R-F-A-", "R-------F-------",
    "R---T---F---A---", "R--R..O.R-.RF-O.", "..R-..R-..R-..F-", "R.RRR.RRR.RRR.RA",
    "R-------F---",
};

// The root of a chord in the bass register, as close as possible to the last bass note.
static int BassRoot(Song &song, const Chord &c)
{
    // The first two loops bring the root within lastBass - 5 to lastBass + 6, a span of twelve
    // notes with exactly one candidate. The register of 31 to 45 comes last and overrules
    // closeness. With lastBass 38, a root of 55 becomes 43. lastBass itself is updated in Bass.
    int pitch = song.plan->tonic + c.root;
    while (pitch > song.lastBass + 6) pitch -= 12;
    while (pitch < song.lastBass - 5) pitch += 12;
    while (pitch > 45) pitch -= 12;
    while (pitch < 31) pitch += 12;
    return pitch;
}

static int BassPitch(Song &song, const Section &s, int step, char what)
{
    const Chord &c = ChordAt(s, step);
    int root = BassRoot(song, c);
    switch (what) {
    case 'O': return root + 12;
    case 'F': return root + c.intervals[1];
    case 'T': return root + c.intervals[0];
    case 'A': {
        // The step after this chord is held inside the section, so the section's last chord finds
        // itself here and falls back to its fifth. The same happens when the next chord has the
        // same root.
        const Chord &next = ChordAt(s, std::min(c.start + c.length, s.bars * song.barSteps - 1));
        if (&next == &c || next.root == c.root) return root + c.intervals[1];
        // the scale note just below the next root
        int target = BassRoot(song, next);
        // Tries a semitone below before a whole tone. In major, a move to the key note is led by
        // the seventh degree, and a move to the second degree by the key note.
        for (int below = 1; below <= 2; below++)
            for (int i = 0; i < 7; i++)
                if (song.scale[i] == Mod(target - below - song.plan->tonic, 12)) return target - below;
        // Reached when neither note is in the scale, as below the seventh degree of harmonic
        // minor, where 9 and 10 are missing.
        return target - 1;
    }
    default: return root;
    }
}

static void Bass(Song &song, const Section &s)
{
    const char *pattern = kBassBars[(int)song.plan->bassStyle];
    for (int step = 0; step < s.bars * song.barSteps; step++) {
        char c = pattern[step % song.barSteps];
        const Chord &chord = ChordAt(s, step);
        // Only a hold is turned into a root. A change that falls on another letter keeps it, read
        // against the new chord, so F gives the new chord's fifth.
        if (c == '-' && step == chord.start) c = 'R'; // the bass follows every chord change
        int row = s.start + step;
        if (c == '.') PutCut(song, kBassChannel, row);
        if (c == '.' || c == '-') continue;
        int pitch = BassPitch(song, s, step, c);
        PutNote(song, kBassChannel, row, pitch, song.bassSample, song.plan->bass.baseNote);
        // Just roots are remembered, so octave jumps, fifths and leading notes do not pull the
        // line out of its register.
        if (c == 'R') song.lastBass = pitch;
    }
}

// ---- chords ----------------------------------------------------------------------------

// The inversion of a chord whose lowest note lies nearest the previous one, so the
// harmony moves smoothly. Returns the lowest note; voicing gets the intervals above it.
static int Voice(Song &song, const Chord &c, std::vector<int> &voicing)
{
    std::vector<int> tones = {0};
    tones.insert(tones.end(), c.intervals.begin(), c.intervals.end());
    int best = -1, bestDistance = 99;
    for (size_t inv = 0; inv < tones.size(); inv++) {
        // The range 52 to 63 holds each note name once, so an inversion has a single possible
        // place.
        int low = song.plan->tonic + c.root + tones[inv];
        while (low > 63) low -= 12;
        while (low < 52) low += 12;
        int distance = std::abs(low - song.lastVoicing);
        // For C major with tonic 60 and lastVoicing 57, the lowest notes are 60, 52 and 55, at
        // distances 3, 5 and 2, so the third inversion tried wins. When the same chord comes
        // again, its last voicing has distance 0 and is kept.
        if (distance < bestDistance) {
            bestDistance = distance, best = low;
            voicing.clear();
            for (size_t k = 0; k < tones.size(); k++) {
                // Tones that wrap round move up an octave. For the triad 0, 4, 7 and inv = 1 this
                // gives 4, 7, 12, stored as 0, 3, 8.
                int t = tones[(inv + k) % tones.size()] + (inv + k >= tones.size() ? 12 : 0);
                voicing.push_back(t - tones[inv]);
            }
        }
    }
    song.lastVoicing = best;
    return best;
}

// The chord channel plays one note at a time, so a whole chord is rendered into one sample and
// pitched by its lowest note. Chords with the same intervals share a sample whatever their root.
static int VoicingSample(Song &song, const std::vector<int> &voicing)
{
    auto found = song.voicingSamples.find(voicing);
    if (found != song.voicingSamples.end()) return found->second;
    ToneRecipe recipe = song.plan->chords;
    recipe.chord = voicing;
    int sample = AddSample(song, MakeTone(recipe), 40);
    song.voicingSamples[voicing] = sample;
    return sample;
}

static void PutChord(Song &song, int row, const Chord &c, int volume)
{
    std::vector<int> voicing;
    int low = Voice(song, c, voicing);
    PutNote(song, kChordChannel, row, low, VoicingSample(song, voicing), song.plan->chords.baseNote);
    // 40 is the volume VoicingSample gives these samples, so just the softer chords need a volume
    // effect. The two numbers must agree.
    if (volume < 40) PutEffect(song, kChordChannel, row, 0xC, volume);
}

// Broken chords: the chord's notes in the register above middle C.
static void Arpeggio(Song &song, const Section &s, const Chord &c, int step)
{
    static const int order8[] = {0, 1, 2, 3, 2, 1, 2, 1};
    static const int order16[] = {0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 4, 3, 2, 1};
    bool fast = song.plan->melodyDensity >= 2;
    int every = fast ? 1 : 2, local = step - c.start;
    // In slow plans the notes fall on every second step, counted from the start of the chord.
    if (local % every) return;
    int root = song.plan->tonic + c.root;
    while (root < 57) root += 12;
    while (root > 68) root -= 12;
    // Five notes, so the indices in the order tables must stay within 0 to 4. The loops above put
    // the root between 57 and 68. A seventh is left out here.
    std::vector<int> notes = {root, root + c.intervals[0], root + c.intervals[1], root + 12,
                              root + 12 + c.intervals[0]};
    int index = fast ? order16[(step % 16)] : order8[(step / 2) % 8];
    PutNote(song, kChordChannel, s.start + step, notes[index], song.chordSample,
            song.plan->chords.baseNote);
    // Notes off the beat are softened to 28; those on the beat keep the sample's own 40.
    if ((step % 4) != 0) PutEffect(song, kChordChannel, s.start + step, 0xC, 28);
}

static void Chords(Song &song, const Section &s)
{
    ChordStyle style = song.plan->chordStyle;
    for (int step = 0; step < s.bars * song.barSteps; step++) {
        const Chord &c = ChordAt(s, step);
        int inBar = step % song.barSteps, row = s.start + step;
        switch (style) {
        case ChordStyle::Pad:
            if (step == c.start) PutChord(song, row, c, 40);
            break;
        case ChordStyle::Stabs:
            // Stabs sound halfway through each beat and are cut one step later.
            if (inBar % 4 == 2) PutChord(song, row, c, 40);
            if (inBar % 4 == 3) PutCut(song, kChordChannel, row);
            break;
        case ChordStyle::Pulse:
            if (inBar % 2 == 0) PutChord(song, row, c, inBar % 4 == 0 ? 40 : 28);
            break;
        case ChordStyle::Waltz:
            // Steps 4 and 8 are the second and third beats; the first is left to the bass and
            // drums.
            if (inBar == 4 || inBar == 8) PutChord(song, row, c, 40);
            break;
        case ChordStyle::Arpeggio: Arpeggio(song, s, c, step); break;
        case ChordStyle::Chip: {
            // One note per chord; the tracker's arpeggio effect spells the triad.
            int root = song.plan->tonic + c.root;
            while (root > 66) root -= 12;
            while (root < 55) root += 12;
            if (step == c.start)
                PutNote(song, kChordChannel, row, root, song.chordSample, song.plan->chords.baseNote);
            // Effect 0 takes the two intervals as nibbles, so a major triad is 0x47. It is written
            // on each row because the effect lasts for just its own row, while the note is struck
            // once per chord.
            PutEffect(song, kChordChannel, row, 0, (c.intervals[0] << 4) | c.intervals[1]);
            break;
        }
        }
    }
}

// ---- melody ----------------------------------------------------------------------------

static const char *const kRhythms[3][6] = {
    {"x-------x---x---", "x-----x-x-------", "x---x---x-------", "x-------x-x-x---",
     "x-----x---x-----", "x---------x-x---"},
    {"x---x-x-x---x---", "x-x-x---x---x-x-", "x--x--x-x-------", "x---x---x-x-x---",
     "--x-x-x-x---x---", "x-x---x-x-x-x---"},
    {"x-xxx-x-x-xxx-x-", "x-x-x-xxx-x-x---", "xxx-x-x-xxx-x-x-", "x-xx-xx-x-x-x-x-",
     "x.x.x-x-x.x.x-x-", "x-x-xxx-x-x-x-x-"},
};
// The row is the density, from sparse to busy. x starts a note, - holds it and . is silence. The
// table sizes match the Below limits in GetMotif.
static const char *const kWaltzRhythms[3][4] = {
    {"x-------x---", "x-----x-x---", "x-----------", "x---x-------"},
    {"x---x-x-x---", "x-x-x---x---", "x---x---x-x-", "x-----x-x-x-"},
    {"x-xxx-x-x-x-", "x-x-x-x-xxx-", "x-x-x-xxx---", "xxx-x-x-x-x-"},
};
static const char *const kCadences[] = {"x-x-x-----------", "x---x-----------", "x-------------..",
                                        "x-----x---------"};
static const char *const kWaltzCadences[] = {"x-x-x-------", "x-----------", "x---x-------",
                                             "x-----x-----"};

// The next step of a tune's outline: mostly steps, some thirds, now and then a leap,
// which the following note answers by stepping back; a note repeats at most once.
static int NextMove(Rng &rng, int contour, int lastMove)
{
    // Repeated values are the weights: six of the fourteen entries are single steps, and just one
    // is a repeat.
    static const int moves[] = {1, 1, 1, -1, -1, -1, 2, -2, 2, -2, 3, -3, 0, 4};
    // Returns before the range check, but it steps back toward where the leap came from and so
    // cannot leave the range.
    if (std::abs(lastMove) >= 3) return lastMove > 0 ? -1 : 1;
    int move = moves[rng.Below(14)];
    if (move == 0 && lastMove == 0) move = rng.Below(2) ? 1 : -1;
    // Keeps the contour within four scale steps of the first note. From 3, a move of 2 would give
    // 5, so it becomes -2 and lands on 1.
    if (std::abs(contour + move) > 4) move = -move; // wandering tunes turn back towards home
    return move;
}

static Motif ParseRhythm(const char *text, Rng &rng)
{
    Motif m;
    // move starts at 1 so that the second note is free to repeat the first. The first note takes
    // no random draw.
    int n = (int)strlen(text), contour = 0, move = 1;
    for (int i = 0; i < n; i++) {
        // Dashes before the first x belong to no note here, so a bar that opens with them lets the
        // note from the bar before ring on.
        if (text[i] != 'x') continue;
        int end = i + 1;
        while (end < n && text[end] == '-') end++;
        if (!m.empty()) {
            move = NextMove(rng, contour, move);
            contour += move;
        }
        m.push_back({i, end - i, contour, end < n && text[end] == '.'});
    }
    return m;
}

static const Motif &GetMotif(Song &song, const std::string &name)
{
    // The letter is the key for the whole song, so a motif returns with the same rhythm and
    // contour in later bars and sections. Random draws happen only on first use, so changing the
    // order of first use changes the tunes that follow. References into the map stay valid as
    // motifs are added.
    auto found = song.motifs.find(name);
    if (found != song.motifs.end()) return found->second;
    bool waltz = song.barSteps == 12;
    // The comparisons count as 0 or 1. At density 1, B and P motifs use row 2 and D motifs row 0.
    int density = std::clamp(song.plan->melodyDensity + (name[0] == 'B' || name[0] == 'P')
                                 - (name[0] == 'D'), 0, 2);
    const char *text;
    if (name == "H" || name == "F")
        text = waltz ? kWaltzCadences[song.rng.Below(4)] : kCadences[song.rng.Below(4)];
    else
        text = waltz ? kWaltzRhythms[density][song.rng.Below(4)] : kRhythms[density][song.rng.Below(6)];
    return song.motifs[name] = ParseRhythm(text, song.rng);
}

static bool IsChordTone(const Song &song, const Chord &c, int idx)
{
    int pc = Mod(ScaleSemis(song, idx) - c.root, 12);
    if (pc == 0) return true;
    // Over a raised chord the scale still holds the minor third. It counts as a chord tone because
    // MelodyPitch will sing it a semitone higher.
    for (int i : c.intervals)
        if (Mod(i, 12) == pc || (c.raised && pc == 3 && i == 4)) return true;
    return false;
}

static int NearestChordTone(const Song &song, const Chord &c, int idx)
{
    // Looks at the step itself, then outward, trying below before above at the same distance.
    for (int d = 0; d < 4; d++) {
        if (IsChordTone(song, c, idx - d)) return idx - d;
        if (IsChordTone(song, c, idx + d)) return idx + d;
    }
    return idx;
}

// The MIDI pitch of scale step idx over a chord; a chord with a raised third raises the
// melody's note too, so the tune never rubs against the harmony.
static int MelodyPitch(const Song &song, const Chord &c, int idx)
{
    int semis = ScaleSemis(song, idx);
    // Works on the finished pitch, so the scale steps in the motif stay unaltered and are raised
    // just while such a chord sounds.
    if (c.raised && Mod(semis - c.root, 12) == 3) semis++;
    return song.plan->tonic + semis;
}

// The scale steps of one bar of a motif over the section's chords, starting near the
// last note: strong beats and the bar's last note land on chord tones, a closing
// cadence on the chord's root.
static std::vector<int> BarSteps(const Song &song, const Section &s, int barStart, const Motif &motif,
                                 int anchor, char cadence)
{
    std::vector<int> idx;
    for (size_t i = 0; i < motif.size(); i++) {
        const MotifNote &n = motif[i];
        const Chord &c = ChordAt(s, barStart + n.start);
        int v = anchor + n.contour;
        // Steps 0 and 8 are strong in a four-beat bar, and only step 0 in a three-beat bar.
        bool strong = n.start % (song.barSteps == 12 ? 12 : 8) == 0;
        if (strong || i + 1 == motif.size()) v = NearestChordTone(song, c, v);
        // Walks down to the chord's root from the chord tone just found. Seven scale steps make an
        // octave, so the root is met before the limit of v - 7.
        if (cadence == 'F' && i + 1 == motif.size()) {
            int root = v;
            while (Mod(ScaleSemis(song, root) - c.root, 12) != 0 && root > v - 7) root--;
            v = root;
        }
        idx.push_back(v);
    }
    // Keep the bar inside the tune's range by whole octaves.
    for (int tries = 0; tries < 4; tries++) {
        int high = -999, low = 999;
        for (size_t i = 0; i < idx.size(); i++) {
            int p = MelodyPitch(song, ChordAt(s, barStart + motif[i].start), idx[i]);
            high = std::max(high, p), low = std::min(low, p);
        }
        // The whole bar moves together, which keeps its shape. A bar that is too high is corrected
        // before one that is too low, and the four tries stop a bar wider than the range from
        // moving up and down forever.
        int shift = high > song.plan->melodyHigh ? -7 : low < song.plan->melodyLow ? 7 : 0;
        if (!shift) break;
        for (int &v : idx) v += shift;
    }
    return idx;
}

static void MelodyBar(Song &song, const Section &s, int bar, const Motif &motif, int lift,
                      char cadence, int &lastIdx)
{
    int barStart = bar * song.barSteps;
    // The bar starts on the chord tone nearest the last sung note plus the lift, which joins bars
    // smoothly even though motifs are written without regard to pitch.
    int anchor = NearestChordTone(song, ChordAt(s, barStart), lastIdx + lift);
    std::vector<int> idx = BarSteps(song, s, barStart, motif, anchor, cadence);
    for (size_t i = 0; i < motif.size(); i++) {
        const MotifNote &n = motif[i];
        int step = barStart + n.start, row = s.start + step;
        int pitch = MelodyPitch(song, ChordAt(s, step), idx[i]);
        // Tritones and leaps beyond a sixth are hard to sing: step back towards the last note.
        for (int tries = 0; tries < 3 && song.lastPitch >= 0; tries++) {
            int leap = std::abs(pitch - song.lastPitch);
            if (leap != 6 && leap <= 9) break;
            // From 60 in C major, a jump to 72 is 12 semitones; one step back gives 71 and the
            // next 69, a leap of 9, which is accepted. This comes after the chord-tone rules and
            // may move a note off its chord tone. After three tries the note is taken as it is.
            idx[i] += pitch > song.lastPitch ? -1 : 1;
            pitch = MelodyPitch(song, ChordAt(s, step), idx[i]);
        }
        song.lastPitch = pitch;
        PutNote(song, kLeadChannel, row, pitch, song.leadSample, song.plan->lead.baseNote);
        if (n.restAfter) PutCut(song, kLeadChannel, row + n.length);
        // The effect is repeated on each row up to the note's end, starting three steps in,
        // because vibrato lasts only while its rows ask for it. A vibrato of 0 turns it off.
        if (song.plan->vibrato && n.length >= 6) // held notes sing with a delayed vibrato
            for (int k = 3; k < n.length; k++) PutEffect(song, kLeadChannel, row + k, 4, song.plan->vibrato);
        lastIdx = idx[i];
    }
}

static void Melody(Song &song, const Section &s, int &lastIdx)
{
    // The first letter is the section kind and the other eight name a motif for each bar. H and F
    // bars are cadences, and F also closes on the chord's root.
    static const char *const plans[] = {"AMMNHMMNF", "aMMQHMMQF", "BBBPHBBPF", "CDDDHDDDF"};
    static const int arc[8] = {0, 1, 2, 0, 0, 1, 1, -1};
    const char *plan = nullptr;
    for (const char *p : plans)
        if (p[0] == s.kind) plan = p + 1;
    // A kind without a plan, such as the intro, has no tune. The cut stops the last lead note from
    // ringing into it.
    if (!plan) {
        PutCut(song, kLeadChannel, s.start);
        return;
    }
    // The chorus is lifted in its first bar alone. Later bars start from the last sung note, so
    // repeating the lift would make the tune climb.
    int lift = s.kind == 'B' ? 2 : 0;
    for (int bar = 0; bar < s.bars; bar++) {
        char name = plan[bar % 8];
        MelodyBar(song, s, bar, GetMotif(song, std::string(1, name)), arc[bar % 8] + lift, name, lastIdx);
        lift = 0;
    }
}

// ---- assembly --------------------------------------------------------------------------

static int SectionBars(char kind) { return kind == 'I' ? 4 : 8; }

static void LayOut(Song &song)
{
    const TrackPlan &p = *song.plan;
    int row = 0;
    // Sections are laid end to end in the order of the form string, and the rows are allocated
    // once the total is known. Kinds other than I, B and C use the verse chords.
    for (const char *f = p.form; *f; f++) {
        Section s;
        s.kind = *f;
        s.bars = SectionBars(*f);
        s.start = row;
        const char *progression = *f == 'I' ? p.intro : *f == 'B' ? p.chorus : *f == 'C' ? p.bridge : p.verse;
        s.chords = ParseProgression(song, progression, s.bars);
        song.sections.push_back(s);
        row += s.bars * song.barSteps;
    }
    song.rows.assign(row, Row{});
}

static void MakeInstruments(Song &song)
{
    const TrackPlan &p = song.plan[0];
    // Drums take the numbers 1 to 10, then come bass and lead. Chord voicings are added later,
    // when a chord first needs them; the arpeggio and chip styles play single notes and need just
    // one chord sample.
    MakeDrumSamples(song);
    song.bassSample = AddSample(song, MakeTone(p.bass), 60);
    song.leadSample = AddSample(song, MakeTone(p.lead), 48);
    if (p.chordStyle == ChordStyle::Arpeggio || p.chordStyle == ChordStyle::Chip)
        song.chordSample = AddSample(song, MakeTone(p.chords), 40);
}

// Row effects (speed, tempo, breaks, the loop jump) go in any free effect column;
// the drums give theirs up when none is free.
static void PutRowEffect(ModPattern &p, int row, int effect, int param)
{
    // Called twice on one row, this uses two different channels, as the first call fills its
    // column. That is how speed and tempo can share row 0.
    static const int preference[] = {kChordChannel, kBassChannel, kLeadChannel, kDrumChannel};
    for (int ch : preference) {
        ModCell &c = p.cells[row][ch];
        if (c.effect == 0 && c.param == 0) {
            c.effect = effect, c.param = param;
            return;
        }
    }
    p.cells[row][kDrumChannel].effect = effect;
    p.cells[row][kDrumChannel].param = param;
}

static bool SamePattern(const ModPattern &a, const ModPattern &b)
{
    // Compares rows beyond a 48-row pattern as well; those hold the same empty cells in both.
    for (int r = 0; r < kModRows; r++)
        for (int ch = 0; ch < kModChannels; ch++) {
            const ModCell &x = a.cells[r][ch], &y = b.cells[r][ch];
            if (x.note != y.note || x.sample != y.sample || x.effect != y.effect || x.param != y.param)
                return false;
        }
    return true;
}

static void Assemble(Song &song)
{
    const TrackPlan &p = *song.plan;
    // Four bars make a pattern: 64 rows in a four-beat song and 48 in a three-beat one.
    int patternRows = 4 * song.barSteps, count = (int)song.rows.size() / patternRows;
    // An opening intro fills one pattern, so the loop goes back to pattern 1 of the order and
    // plays it just once. Without an intro the result is 0.
    int restart = SectionBars(p.form[0]) / 4 * (p.form[0] == 'I');
    for (int i = 0; i < count; i++) {
        ModPattern pattern;
        for (int r = 0; r < patternRows; r++)
            for (int ch = 0; ch < kModChannels; ch++) pattern.cells[r][ch] = song.rows[i * patternRows + r][ch];
        // Row effects go in after the music, so they can see which columns are free. Speeds 7 and
        // 5 alternate, each lasting two rows, so a beat takes 7 + 7 + 5 + 5 = 24 ticks, the same
        // as four rows at the plain speed of 6. The swing leaves the tempo unchanged.
        for (int r = 0; p.swing && r < patternRows; r += 2) PutRowEffect(pattern, r, 0xF, r % 4 ? 5 : 7);
        if (i == 0) {
            if (!p.swing) PutRowEffect(pattern, 0, 0xF, 6);
            // Effect F sets the ticks per row for small values and the tempo from 32 up, so bpm
            // must be at least 32.
            PutRowEffect(pattern, 0, 0xF, p.bpm);
        }
        // The last pattern jumps back to the loop start. Other patterns shorter than a full one
        // need a break on their last used row, or the player would run on through empty rows.
        if (i == count - 1) PutRowEffect(pattern, patternRows - 1, 0xB, restart);
        else if (patternRows < kModRows) PutRowEffect(pattern, patternRows - 1, 0xD, 0);
        // Repeated music is stored once and listed again in the order. The comparison comes after
        // the row effects, so patterns that differ only in a jump or tempo stay apart.
        int index = -1;
        for (size_t k = 0; k < song.module.patterns.size() && index < 0; k++)
            if (SamePattern(song.module.patterns[k], pattern)) index = (int)k;
        if (index < 0) {
            index = (int)song.module.patterns.size();
            song.module.patterns.push_back(pattern);
        }
        song.module.order.push_back(index);
    }
}

Module ComposeTrack(const TrackPlan &plan)
{
    Song song(plan);
    song.module.title = plan.title;
    LayOut(song);
    MakeInstruments(song);
    // Starts the tune at the middle of its range, turned from semitones to scale steps at seven
    // per twelve. With a range of 60 to 84 and tonic 60, the middle is 12 semitones up, which is
    // step 7.
    int lastIdx = 7 * ((plan.melodyLow + plan.melodyHigh) / 2 - plan.tonic) / 12;
    // The layout and instruments must be ready first, since the writers need rows and sample
    // numbers. Each writer fills its own channel, and sections go in playing order because the
    // last bass, chord and melody notes carry over.
    for (const Section &s : song.sections) {
        Drums(song, s);
        Bass(song, s);
        Chords(song, s);
        Melody(song, s, lastIdx);
    }
    Assemble(song);
    return song.module;
}

double LoopSeconds(const TrackPlan &plan)
{
    int bars = 0;
    // Intro bars are left out because the loop skips them. One eight-bar section of four beats at
    // 120 bpm gives 32 beats, or 16 seconds.
    for (const char *f = plan.form; *f; f++)
        if (*f != 'I') bars += SectionBars(*f);
    return bars * plan.beatsPerBar * 60.0 / plan.bpm;
}
