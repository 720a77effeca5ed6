/*
 * Turns a song description, already split into sections and entries, into audio buffers for a loop
 * and an optional intro. RenderSong first reads and checks the song settings, chords, instruments
 * and tracks, so that bad input is reported before any sound is made. It then lays each track's
 * step patterns over the chord list, one chord per bar, and renders every note through the voices
 * of the track's instrument. The loop buffer is finished either as a one-shot with a tail or by
 * wrapping to an exact length, while the intro gets a fading tail; both are soft clipped last.
 */
#include "Music.h"

#include <cmath>
#include <map>

#include "Synth.h"

namespace gf::bake {

namespace {

struct Instrument {
    std::vector<VoicePatch> voices;
};

// One grid slot of a pattern. A Hold lengthens the Note before it, while a Rest ends it.
struct Step {
    enum Kind { Rest, Hold, Note } kind = Rest;
    // Set for Note steps only: a note name, a chord tone digit or a hit mark, depending on the
    // track's mode.
    std::string token;
    // Plain notes play at 0.8, which leaves room for an accent written with '!' to reach 1.
    float level = 0.8f;
};

struct Track {
    std::string name;
    std::string instrument;
    std::string mode;
    int octave = 4;
    float gain = 1;
    // Echo spacing is counted in grid steps, so echoes follow the tempo. With echoCount 0 only the
    // note itself sounds.
    int echoSteps = 0, echoCount = 0;
    float echoLevel = 0;
    std::vector<std::vector<Step>> loopBars, introBars;
    // Set by "intro = none". introBars then stays empty, so the renderer must skip the track
    // during the intro.
    bool introSilent = false;
    // False means the track has no intro pattern of its own and plays its loop pattern there
    // instead.
    bool hasIntro = false;
    // Kept so that an unknown instrument, found only after all sections are read, can still be
    // reported at the track's line.
    int line = 0;
};

// Splits a pattern into bars of exactly `steps` steps each. A bar is checked when its '|' is met
// and the last one after the loop; bars.size() already counts the open bar, so messages number
// bars from 1.
std::vector<std::vector<Step>> ParsePattern(const Section& s, const Entry& e, int steps) {
    std::vector<std::vector<Step>> bars(1);
    for (const std::string& tok : SplitWords(e.value)) {
        if (tok == "|") {
            if (int(bars.back().size()) != steps)
                s.FailAt(e, "bar " + std::to_string(bars.size()) + " has " + std::to_string(bars.back().size()) +
                                " steps, expected " + std::to_string(steps));
            bars.emplace_back();
            continue;
        }
        Step st;
        if (tok == ".") st.kind = Step::Rest;
        else if (tok == "-") st.kind = Step::Hold;
        else {
            st.kind = Step::Note;
            st.token = tok;
            if (st.token.back() == '!') {
                st.level = 1.f;
                st.token.pop_back();
            }
        }
        bars.back().push_back(st);
    }
    // A closing '|' leaves an empty bar behind, which is dropped. A wholly empty pattern keeps its
    // single empty bar and so fails the length check below.
    if (bars.back().empty() && bars.size() > 1) bars.pop_back();
    if (int(bars.back().size()) != steps)
        s.FailAt(e, "bar " + std::to_string(bars.size()) + " has " + std::to_string(bars.back().size()) +
                        " steps, expected " + std::to_string(steps));
    return bars;
}

// Bar lines are only decoration here: "Am | F" and "Am F" both give two chords, and each chord
// lasts one bar.
std::vector<std::string> ChordList(const std::string& v) {
    std::vector<std::string> out;
    for (const std::string& w : SplitWords(v))
        if (w != "|") out.push_back(w);
    return out;
}

// Equal temperament with note 69 at 440 Hz; 12 semitones up doubles the frequency, so 81 gives 880
// Hz.
float Midi2Hz(float midi) { return 440.f * std::pow(2.f, (midi - 69.f) / 12.f); }

}  // namespace

// Accepts a capital letter, an optional # or b, then an octave that may be negative. A4 gives (4 +
// 1) * 12 + 9 = 69 and C-1 gives 0. On failure midi is left untouched.
bool ParseNoteName(const std::string& t, int& midi) {
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return false;
    int pc = pcs[t[0] - 'A'];
    size_t i = 1;
    // The pitch class may leave 0..11 here on purpose: Cb4 becomes 60 - 1 = 59, the same key as
    // B3.
    if (t[i] == '#') pc++, i++;
    else if (t[i] == 'b') pc--, i++;
    if (i >= t.size()) return false;
    int oct = 0;
    bool neg = false;
    if (t[i] == '-') neg = true, i++;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        oct = oct * 10 + (t[i] - '0');
    }
    if (neg) oct = -oct;
    midi = (oct + 1) * 12 + pc;
    return true;
}

// Splits a chord into a root pitch class and six semitone offsets. rootPc may already have been
// written when this returns false, so use the results only on success.
bool ParseChordName(const std::string& t, int& rootPc, std::vector<int>& iv) {
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};
    if (t.empty() || t[0] < 'A' || t[0] > 'G') return false;
    rootPc = pcs[t[0] - 'A'];
    size_t i = 1;
    if (i < t.size() && t[i] == '#') rootPc++, i++;
    else if (i < t.size() && t[i] == 'b') rootPc--, i++;
    // Unlike in a note name there is no octave to carry into, so the root wraps: Cb goes from -1
    // to 11 and B# from 12 to 0.
    rootPc = (rootPc + 12) % 12;
    std::string q = t.substr(i);
    // Tones: root, third, fifth, seventh, octave, ninth (indices of the "1 3 5 7 8 9" tokens).
    if (q.empty()) iv = {0, 4, 7, 10, 12, 14};
    else if (q == "m") iv = {0, 3, 7, 10, 12, 14};
    else if (q == "7") iv = {0, 4, 7, 10, 12, 14};
    else if (q == "maj7") iv = {0, 4, 7, 11, 12, 14};
    else if (q == "m7") iv = {0, 3, 7, 10, 12, 14};
    else if (q == "sus") iv = {0, 5, 7, 10, 12, 14};
    else if (q == "dim") iv = {0, 3, 6, 9, 12, 14};
    else return false;
    return true;
}

RenderedSong RenderSong(const SourceFile& f) {
    const Section& song = f.Get("song");
    RenderedSong out;
    out.name = f.path;
    float tempo = song.Number("tempo");
    int steps = song.Integer("steps", 16);
    if (tempo < 30 || tempo > 300) song.FailAt(*song.Find("tempo"), "tempo must be 30..300");
    if (steps < 1 || steps > 64) song.FailHere("steps must be 1..64");
    std::vector<std::string> loopChords = ChordList(song.Text("loop"));
    std::vector<std::string> introChords = song.Has("intro") ? ChordList(song.Text("intro")) : std::vector<std::string>{};
    std::string oneshotText = song.Text("oneshot", "false");
    out.oneshot = oneshotText == "true";
    float tail = song.Number("tail", 1.0f);
    float gain = song.Number("gain", 0.8f);
    // The share key is read only when there is an intro. Its upper bound keeps the intro's tail
    // from vanishing, and its lower bound keeps the tail shorter than the music.
    if (!introChords.empty()) {
        out.share = song.Number("share");
        if (out.share <= 0.5f || out.share >= 1.f) song.FailAt(*song.Find("share"), "share must be between 0.5 and 1");
    }
    // Checking every chord here lets the renderer ignore ParseChordName's result later.
    for (const auto* list : {&loopChords, &introChords})
        for (const std::string& c : *list) {
            int pc;
            std::vector<int> iv;
            if (!ParseChordName(c, pc, iv)) song.FailAt(*song.Find(list == &loopChords ? "loop" : "intro"), "unknown chord '" + c + "'");
        }
    if (loopChords.empty()) song.FailAt(*song.Find("loop"), "the loop needs at least one chord");

    std::map<std::string, Instrument> instruments;
    std::vector<Track> tracks;
    for (const Section& s : f.sections) {
        if (s.name.rfind("instrument ", 0) == 0) {
            Instrument in;
            for (const Entry* e : s.All("voice")) in.voices.push_back(ParseVoice(e->value, s.file, e->line));
            if (in.voices.empty()) s.FailHere("an instrument needs at least one 'voice' line");
            // Assignment means that a later section with the same name replaces the earlier
            // instrument.
            instruments[s.name.substr(11)] = in;
        } else if (s.name.rfind("track ", 0) == 0) {
            Track t;
            t.name = s.name.substr(6);
            t.line = s.line;
            t.instrument = s.Text("instrument");
            t.mode = s.Text("mode", "notes");
            if (t.mode != "notes" && t.mode != "chord" && t.mode != "hit")
                s.FailAt(*s.Find("mode"), "mode must be notes, chord or hit");
            // Used in chord mode only; in notes mode each token carries its own octave.
            t.octave = s.Integer("octave", 4);
            t.gain = s.Number("gain", 1);
            if (const Entry* e = s.Find("echo")) {
                std::vector<std::string> p;
                std::string cur;
                for (char c : e->value) {
                    if (c == ':') p.push_back(cur), cur.clear();
                    else cur += c;
                }
                // The last field has no ':' after it, so it is pushed here. "3:0.5:2" gives three
                // fields, and any other count is rejected.
                p.push_back(cur);
                float a = 0, b = 0, c = 0;
                if (p.size() != 3 || !ParseFloat(p[0], a) || !ParseFloat(p[1], b) || !ParseFloat(p[2], c))
                    s.FailAt(*e, "echo is steps:level:count");
                t.echoSteps = int(a), t.echoLevel = b, t.echoCount = int(c);
            }
            const Entry* le = s.Find("loop");
            // le is dereferenced just below, so this relies on FailHere not returning.
            if (!le) s.FailHere("missing key 'loop'");
            t.loopBars = ParsePattern(s, *le, steps);
            if (const Entry* ie = s.Find("intro")) {
                t.hasIntro = true;
                if (ie->value == "none") t.introSilent = true;
                else t.introBars = ParsePattern(s, *ie, steps);
            }
            // Validate every note token now, so the error names the pattern's line.
            for (const auto* bars : {&t.loopBars, &t.introBars})
                for (const auto& bar : *bars)
                    for (const Step& st : bar) {
                        if (st.kind != Step::Note) continue;
                        const Entry& where = *s.Find(bars == &t.loopBars ? "loop" : "intro");
                        int m = 0;
                        if (t.mode == "notes" && !ParseNoteName(st.token, m)) s.FailAt(where, "bad note '" + st.token + "'");
                        if (t.mode == "chord" && (st.token.size() != 1 || std::string("135789").find(st.token[0]) == std::string::npos))
                            s.FailAt(where, "chord tones are 1 3 5 7 8 9, got '" + st.token + "'");
                        if (t.mode == "hit" && st.token != "x" && st.token != "o") s.FailAt(where, "hits are x or o, got '" + st.token + "'");
                    }
            tracks.push_back(std::move(t));
        } else if (s.name != "song") {
            s.FailHere("unknown section (expected [song], [instrument NAME] or [track NAME])");
        }
    }
    // Done after all sections are read, so a track may come before its instrument in the file. It
    // also guarantees that the lookup with at() during rendering succeeds.
    for (const Track& t : tracks)
        if (!instruments.count(t.instrument)) Fail(f.path, t.line, "track " + t.name + ": unknown instrument '" + t.instrument + "'");

    // A bar is four beats whatever the step count. At tempo 120 with 16 steps, a step lasts 0.5 *
    // 4 / 16 = 0.125 s and a bar 2 s.
    double stepSec = 60.0 / tempo * 4.0 / steps;
    out.barSeconds = stepSec * steps;

    // Renders `bars` bars over `chords`; each track uses its intro pattern in the intro.
    auto render = [&](const std::vector<std::string>& chords, bool intro, std::vector<float>& buf) {
        int nBars = int(chords.size());
        for (const Track& t : tracks) {
            // This skip also protects the modulo below, since a silent track has no intro bars to
            // divide by.
            if (intro && t.introSilent) continue;
            const auto& bars = (intro && t.hasIntro) ? t.introBars : t.loopBars;
            std::vector<Step> flat;
            std::vector<int> barOf;
            // Patterns repeat to fill the chords: two bars over four chords play as 0, 1, 0, 1,
            // and surplus bars are cut off. barOf remembers which chord each step falls under.
            for (int b = 0; b < nBars; ++b)
                for (const Step& st : bars[size_t(b) % bars.size()]) flat.push_back(st), barOf.push_back(b);
            const Instrument& ins = instruments.at(t.instrument);
            for (size_t i = 0; i < flat.size(); ++i) {
                if (flat[i].kind != Step::Note) continue;
                // The steps were flattened first so that holds can cross bar lines. They stop at
                // the end of the section and do not continue at its start.
                size_t len = 1;
                while (i + len < flat.size() && flat[i + len].kind == Step::Hold) ++len;
                float hz = 0;
                if (t.mode == "notes") {
                    int m = 0;
                    ParseNoteName(flat[i].token, m);
                    hz = Midi2Hz(float(m));
                } else if (t.mode == "chord") {
                    int pc = 0;
                    std::vector<int> iv;
                    // The chord is taken from the bar where the note starts, so a note held into
                    // the next bar keeps its pitch.
                    ParseChordName(chords[size_t(barOf[i])], pc, iv);
                    int idx = std::string("135789").find(flat[i].token[0]);
                    // The digit's position in "135789" indexes the offsets. With octave 4 and Am,
                    // token 3 gives 60 + 9 + 3 = 72, the C above A4.
                    hz = Midi2Hz(float((t.octave + 1) * 12 + pc + iv[size_t(idx)]));
                }
                double start = double(i) * stepSec;
                // Sounding for 92% of the written length leaves a small gap before the next note:
                // two steps of 0.125 s give 0.23 s.
                float noteLen = float(len * stepSec * 0.92);
                // Pass 0 is the note itself, at full level because any level to the power 0 is 1.
                // An echo of 3:0.5:2 adds copies 3 and 6 steps later at a half and a quarter of
                // the level.
                for (int e = 0; e <= t.echoCount; ++e) {
                    float level = flat[i].level * t.gain * std::pow(t.echoLevel, float(e));
                    double at = start + double(e) * t.echoSteps * stepSec;
                    for (size_t vi = 0; vi < ins.voices.size(); ++vi) {
                        const VoicePatch& v = ins.voices[vi];
                        float scale = t.mode == "hit" ? 1.f : hz / 440.f;  // a voice at freq=880 sounds an octave up
                        float dur = t.mode == "hit" ? -1.f : noteLen;
                        // The last argument depends only on the step and voice indices, so a note
                        // and its echoes share it and repeated bakes pass the same values.
                        RenderVoice(v, buf, at + v.at, scale, dur, level, uint32_t(i * 31 + vi));
                    }
                }
            }
        }
        // Applied to the finished mix and before SoftClip, so the song gain also sets how hard the
        // mix drives the clipper.
        for (float& x : buf) x *= gain;
    };

    // Rounded once for the whole loop, not per bar, so rounding errors do not add up over many
    // bars.
    size_t loopLen = size_t(std::llround(out.barSeconds * double(loopChords.size()) * kSampleRate));
    render(loopChords, false, out.loop);
    if (out.oneshot) {
        // Cuts or pads the buffer to the loop length plus the tail, in samples.
        out.loop.resize(loopLen + size_t(tail * kSampleRate), 0.f);
        size_t fade = kSampleRate / 50;
        // Runs backwards from the last sample, which is multiplied by 0, over the final fiftieth
        // of a second, so a cut tail does not end in a click.
        for (size_t i = 0; i < fade; ++i) out.loop[out.loop.size() - 1 - i] *= float(i) / fade;
    } else {
        WrapLoop(out.loop, loopLen);
    }
    SoftClip(out.loop);
    if (!introChords.empty()) {
        out.introBars = int(introChords.size());
        double content = out.barSeconds * introChords.size();
        // The music fills `share` of the clip and the rest is tail: 8 s of bars with share 0.8
        // gives a 10 s clip, 2 s of it tail.
        size_t introLen = size_t(std::llround(content / out.share * kSampleRate));
        render(introChords, true, out.intro);
        out.intro.resize(introLen, 0.f);
        // The tail rings out under the loop; it must reach silence before the clip ends.
        size_t fadeFrom = size_t(std::llround(content * kSampleRate));
        // The squared curve drops quickly at first and flattens near the end: halfway through the
        // tail the gain is 0.25.
        for (size_t i = fadeFrom; i < introLen; ++i) {
            float u = float(i - fadeFrom) / float(introLen - fadeFrom);
            out.intro[i] *= (1 - u) * (1 - u);
        }
        SoftClip(out.intro);
    }
    return out;
}

}  // namespace gf::bake
