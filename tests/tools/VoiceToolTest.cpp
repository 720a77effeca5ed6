// The announcer bake's pieces: the WAV reader, the voice effect chain, the script checks, and
// the whole bake against a stand-in espeak-ng (a shell script) to show the voice fallback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ogg.h"
#include "Source.h"
#include "VoiceBake.h"
#include "VoiceFx.h"
#include "VoiceLines.h"
#include "Wav.h"

namespace gf::voices {
namespace {

namespace fs = std::filesystem;

// Checks the announcer bake stage by stage on takes built in memory, from decoding a WAV up to the
// finished clips. Tone, Silence and Concat shape a take, WavBytes turns samples into file bytes,
// and the fixture saves such files for a shell script that stands in for the synthesizer. The bake
// tests run BakeVoices on kScript and read the Ogg files back. Takes are at 22050 Hz and finished
// clips at 48000 Hz, so most lengths are compared in seconds.
constexpr float kPi = 3.14159265f;

std::vector<float> Tone(float hz, float seconds, int rate, float amplitude = 0.5f) {
    std::vector<float> s(size_t(seconds * float(rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * kPi * hz * float(i) / float(rate));
    return s;
}

std::vector<float> Silence(float seconds, int rate) { return std::vector<float>(size_t(seconds * float(rate)), 0.0f); }

std::vector<float> Concat(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Rising zero crossings per second.
float Frequency(const std::vector<float>& s, int rate) {
    // Counting only upward crossings gives one per cycle. The count is whole, so the result moves
    // in steps of one over the length: 1.25 Hz for a 0.8 s clip, inside the 3 Hz the resample test
    // allows. The input must not be empty, because its size is the divisor.
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return float(crossings) * float(rate) / float(s.size());
}

void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

// A RIFF/WAVE file: an optional extra chunk before "fmt ", then the data chunk. `dataSize`
// overrides the size written in the data header (writers that stream leave it unfilled).
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int channels, int rate, int bits = 16,
                              bool extraChunk = false, uint32_t dataSize = 0) {
    std::vector<uint8_t> b;
    for (char c : std::string("RIFF")) b.push_back(uint8_t(c));
    // The RIFF size stays 0 in every file built here, so the decoder has to manage without it.
    Put32(b, 0);
    for (char c : std::string("WAVE")) b.push_back(uint8_t(c));
    if (extraChunk) {
        for (char c : std::string("LIST")) b.push_back(uint8_t(c));
        // The size counts the three payload bytes but not the pad. A reader that moves on by 3
        // instead of 4 would look for the next chunk header one byte early and miss "fmt ".
        Put32(b, 3);
        b.insert(b.end(), {1, 2, 3, 0});  // odd size, padded
    }
    for (char c : std::string("fmt ")) b.push_back(uint8_t(c));
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate * channels * bits / 8));
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    // A `dataSize` of 0 means the true size, so a header that claims no data can't be asked for
    // when there are samples. Samples take two bytes each whatever `bits` says; the 8-bit case
    // differs in its header alone.
    Put32(b, dataSize ? dataSize : uint32_t(samples.size() * 2));
    for (int16_t s : samples) Put16(b, s);
    return b;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

TEST(VoiceWav, ReadsWhatTheSynthesizerWrites) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<float> expect;
    };
    // Samples scale by 1/32768, so 16384 reads as 0.5. Stereo frames are averaged: 16384 and 0
    // give 8192, which is 0.25. The last case keeps 24 bytes: 12 of RIFF header, 8 of chunk header
    // and 4 of the 16 that "fmt " declares, so it ends before the sample rate.
    const std::vector<Case> cases = {
        {"mono", WavBytes({16384, -16384, 0}, 1, 22050), true, {0.5f, -0.5f, 0.0f}},
        {"stereo is mixed down", WavBytes({16384, 0, -32768, -32768}, 2, 22050), true, {0.25f, -1.0f}},
        {"a chunk before fmt, odd-sized", WavBytes({8192}, 1, 22050, 16, true), true, {0.25f}},
        {"data size never filled in", WavBytes({8192, 8192}, 1, 22050, 16, false, 0xffffffffu), true, {0.25f, 0.25f}},
        {"8-bit is refused", WavBytes({0, 0}, 1, 22050, 8), false, {}},
        {"not a WAV", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, false, {}},
        {"cut inside fmt", Truncated(WavBytes({1}, 1, 22050), 24), false, {}},
    };
    for (const Case& c : cases) {
        PcmMono pcm;
        std::string error;
        EXPECT_EQ(DecodeWav(c.bytes, pcm, error), c.ok) << c.name << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(pcm.rate, 22050) << c.name;
        ASSERT_EQ(pcm.samples.size(), c.expect.size()) << c.name;
        for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_NEAR(pcm.samples[i], c.expect[i], 1e-4f) << c.name;
    }
}

TEST(VoiceFx, TrimKeepsTheSpeechAndItsPadsOnly) {
    const int rate = 22050;
    const std::vector<float> in = Concat({Silence(0.5f, rate), Tone(220, 0.4f, rate), Silence(0.7f, rate)});
    // The gate is -40 dB, an amplitude of 0.01; the last two arguments are the seconds of pad kept
    // before and after the speech.
    const std::vector<float> out = TrimSilence(in, rate, -40, 0.015f, 0.04f);
    // 0.4 s of tone plus the pads, give or take one 5 ms window at each end.
    EXPECT_NEAR(float(out.size()) / rate, 0.4f + 0.015f + 0.04f, 0.011f);
    // At 0.03 s the output is 15 ms past its front pad, inside the tone. Two samples are added up
    // because one alone could fall on a zero crossing; a cycle is about 100 samples here, so five
    // samples later the wave has moved 18 degrees.
    EXPECT_GT(std::fabs(out[size_t(0.03f * rate)]) + std::fabs(out[size_t(0.03f * rate) + 5]), 0.01f);
    // Quiet noise under the gate is cut with the silence; a silent take gives nothing.
    std::vector<float> hiss = Concat({Silence(0.2f, rate), Tone(220, 0.3f, rate), Silence(0.2f, rate)});
    // Alternating samples of 0.002 are about -54 dB, under the -40 dB gate. With both pads at 0,
    // just the 0.3 s of tone should be left.
    for (size_t i = 0; i < size_t(0.2f * rate); ++i) hiss[i] = (i % 2 ? 1.0f : -1.0f) * 0.002f;
    EXPECT_NEAR(float(TrimSilence(hiss, rate, -40, 0, 0).size()) / rate, 0.3f, 0.011f);
    EXPECT_TRUE(TrimSilence(Silence(1, rate), rate, -40, 0.015f, 0.04f).empty());
}

TEST(VoiceFx, CartoonResampleRaisesPitchAndShortensByTheRate) {
    const std::vector<float> in = Tone(200, 1.0f, 22050);
    // The last two zeros turn the warble off. One second played 1.25 times as fast lasts 0.8 s,
    // and 200 Hz becomes 250 Hz; the step from 22050 to 48000 Hz must not alter either figure.
    const std::vector<float> out = CartoonResample(in, 22050, 48000, 1.25f, 0, 0);
    EXPECT_NEAR(float(out.size()) / 48000, 0.8f, 0.002f);
    EXPECT_NEAR(Frequency(out, 48000), 250.0f, 3.0f);
    // The warble moves the pitch around the same mean.
    const std::vector<float> warbled = CartoonResample(in, 22050, 48000, 1.25f, 5.5f, 0.03f);
    EXPECT_NEAR(float(warbled.size()) / 48000, 0.8f, 0.01f);
    EXPECT_NEAR(Frequency(warbled, 48000), 250.0f, 5.0f);
}

TEST(VoiceFx, ProcessedLineIsNormalisedFadedAndAtTheGameRate) {
    const std::vector<float> in = Concat({Silence(0.3f, 22050), Tone(180, 0.6f, 22050, 0.1f), Silence(0.3f, 22050)});
    VoiceFxSettings fx;
    const std::vector<float> out = ProcessVoice(in, 22050, 48000, fx);
    ASSERT_FALSE(out.empty());
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, fx.peak, 1e-3f);
    EXPECT_EQ(out.front(), 0.0f);
    EXPECT_LT(std::fabs(out.back()), 0.05f);
    // The pads shrink together with the speech, so the whole sum is divided by `fx.rate`. Taking
    // the figures from `fx` keeps the check in step with the default settings.
    EXPECT_NEAR(float(out.size()) / 48000, (0.6f + fx.padBeforeS + fx.padAfterS) / fx.rate, 0.02f);
    EXPECT_TRUE(ProcessVoice(Silence(0.5f, 22050), 22050, 48000, fx).empty());
}

// Used by both the parser test and the bakes. It holds the two forms a line may take, a list with
// one part per beat and a plain string, and gives ENG two voices but FRE one, which the fallback
// test depends on.
const char* kScript = R"({
  "voices": {"ENG": ["en-us", "en"], "FRE": ["fr"]},
  "clips": {
    "snail_countdown": {"beats": [0, 1.0], "lines": {"ENG": ["Ready?", "Go!"], "FRE": ["Prêts ?", "Partez !"]}},
    "snail_hit_ohhh": {"speed": 110, "pitch": 40, "lines": {"ENG": "Ohhh!", "FRE": "Ohhh !"}}
  }
})";

TEST(VoiceScript, ReadsVoicesClipsAndBeats) {
    const VoiceScript s = ParseVoiceScript("lines.json", kScript);
    EXPECT_EQ(s.codes, (std::vector<std::string>{"ENG", "FRE"}));
    EXPECT_EQ(s.voices.at("ENG"), (std::vector<std::string>{"en-us", "en"}));
    ASSERT_EQ(s.clips.size(), 2u);
    EXPECT_EQ(s.clips[0].name, "snail_countdown");
    EXPECT_EQ(s.clips[0].beats, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(s.clips[0].lines.at("FRE"), (std::vector<std::string>{"Prêts ?", "Partez !"}));
    EXPECT_EQ(s.clips[1].lines.at("ENG"), (std::vector<std::string>{"Ohhh!"}));
    // 0 and -1 stand for a speed and a pitch the script left out. Pitch can't use 0 for that,
    // since espeak-ng accepts 0 as a real pitch.
    EXPECT_EQ(s.clips[0].speed, 0);
    EXPECT_EQ(s.clips[1].speed, 110);
    EXPECT_EQ(s.clips[0].pitch, -1);
    EXPECT_EQ(s.clips[1].pitch, 40);
}

TEST(VoiceScript, RefusesWhatWouldGiveAMissingOrMisplacedClip) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each script breaks one rule, and `mentions` ties the message to that rule, so a refusal for
    // another reason still fails. Codes and clip names become parts of output paths, where "../"
    // would lead out of the folder; voice names are handed to espeak-ng after -v.
    const Case cases[] = {
        {R"({"voices": {"ENG": ["en"], "FRE": ["fr"]}, "clips": {"a": {"lines": {"ENG": "Hi"}}}})", "no line for FRE"},
        {R"({"voices": {"../X": ["en"]}, "clips": {"a": {"lines": {"../X": "Hi"}}}})", "\"../X\""},
        {R"({"voices": {"ENG": ["en"]}, "clips": {"../a": {"lines": {"ENG": "Hi"}}}})", "\"../a\""},
        {R"({"voices": {"ENG": ["-w/etc/x"]}, "clips": {"a": {"lines": {"ENG": "Hi"}}}})", "not a voice name"},
        {R"({"voices": {"ENG": ["en"]}, "clips": {"a": {"beats": [0, 1], "lines": {"ENG": "Hi"}}}})", "1 parts for 2 beats"},
        {R"({"voices": {"ENG": ["en"]}, "clips": {"a": {"lines": {"ENG": "Hi", "GER": "Hallo"}}}})", "GER, which has no voices"},
        {R"({"voices": {"ENG": ["en"]}, "clips": {"a": {"lines": {"ENG": "  "}}}})", "blank part"},
        {R"({"style": {"rate": 9}, "voices": {"ENG": ["en"]}, "clips": {"a": {"lines": {"ENG": "Hi"}}}})", "style.rate"},
        {R"({"voices": {"ENG": ["en"]}, "clips": {"a": {"speed": 20, "lines": {"ENG": "Hi"}}}})", "clips.a.speed"},
        {R"({"voices": {"ENG": ["en"]}, "clips": {}})", "clips must map"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        try {
            ParseVoiceScript("lines.json", c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const bake::BakeError& e) {
            const std::string what = e.what();
            // A backward search from position 0 can match only at the start, so this checks the
            // prefix: the name given to the parser, then 0 as the line.
            EXPECT_EQ(what.rfind("lines.json:0: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

class VoiceBakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("GF_TEST_TMP");
        dir_ = fs::path(tmp && *tmp ? tmp : GF_BUILD_DIR "/test-tmp") /
               ("VoiceBake." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clearing first keeps clips of an earlier run from satisfying the checks that files
        // exist.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    void WriteTake(const std::string& name, const std::vector<float>& take) {
        std::vector<int16_t> pcm;
        for (float v : take) pcm.push_back(int16_t(std::lround(v * 32767)));
        const std::vector<uint8_t> bytes = WavBytes(pcm, 1, 22050);
        std::ofstream((dir_ / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A stand-in espeak-ng: refuses the voices in `missing`, else copies `take` to the -w file,
    // or `fastTake` when asked to speak faster than 130 words a minute.
    std::string FakeEspeak(const std::vector<float>& take, const std::string& missing,
                           const std::vector<float>& fastTake = {}) {
        WriteTake("take.wav", take);
        // Without a `fastTake` both files hold the same sound, so asking for more speed gains
        // nothing.
        WriteTake("fast.wav", fastTake.empty() ? take : fastTake);
        const std::string script = (dir_ / "espeak.sh").string();
        std::ofstream f(script);
        // The loop picks out -v, -w and -s with their values and skips other arguments. Spaces
        // around both the list and the voice make the match whole-word: with "en-us fr" missing,
        // "en" still speaks. A speed of exactly 130 still gets the slow take.
        f << "#!/bin/sh\nvoice=; wav=; speed=0\n"
             "while [ $# -gt 0 ]; do case \"$1\" in -v) voice=$2; shift;; -w) wav=$2; shift;; -s) speed=$2; shift;; "
             "esac; shift; done\ncase \" "
          << missing << " \" in *\" $voice \"*) exit 1;; esac\n"
          << "take='" << (dir_ / "take.wav").string() << "'\n"
          << "[ \"$speed\" -gt 130 ] && take='" << (dir_ / "fast.wav").string() << "'\n"
          << "cp \"$take\" \"$wav\"\n";
        // Closing flushes the text; the script has to be complete before the bake starts it.
        f.close();
        chmod(script.c_str(), 0755);
        return script;
    }

    // The paths depend on `dir_` alone, so a second call in a test names the same folders. It
    // rewrites lines.json and leaves earlier output in place.
    VoiceBakeOptions Options(const std::string& espeak) {
        std::ofstream((dir_ / "lines.json").string()) << kScript;
        VoiceBakeOptions o;
        o.script = (dir_ / "lines.json").string();
        o.outDir = (dir_ / "out").string();
        o.workDir = (dir_ / "work").string();
        o.espeak = espeak;
        o.jobs = 2;
        return o;
    }

    fs::path dir_;
};

TEST_F(VoiceBakeTest, MissingVoicesFallBackAndEveryClipIsWrittenOnItsBeats) {
    const std::vector<float> take = Concat({Silence(0.2f, 22050), Tone(200, 0.4f, 22050), Silence(0.2f, 22050)});
    const VoiceBakeOptions o = Options(FakeEspeak(take, "en-us fr"));
    // A stale clip of a language we own goes; the stamp lists what was written.
    fs::create_directories(o.outDir + "/Audio/LocalizedVO/ENG");
    std::ofstream(o.outDir + "/Audio/LocalizedVO/ENG/snail_old.ogg") << "x";

    const VoiceBakeResult r = BakeVoices(o);
    EXPECT_EQ(r.voiceOf.at("ENG"), "en");  // second choice of its list
    EXPECT_EQ(r.voiceOf.at("FRE"), "en");  // none of its list: the fallback voice
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_NE(r.notes[0].find("ENG: espeak-ng has no voice en-us; speaking with en"), std::string::npos) << r.notes[0];
    EXPECT_NE(r.notes[1].find("FRE: espeak-ng has no voice fr; speaking with en"), std::string::npos) << r.notes[1];
    EXPECT_EQ(r.files, (std::vector<std::string>{"Audio/LocalizedVO/ENG/snail_countdown.ogg",
                                                 "Audio/LocalizedVO/ENG/snail_hit_ohhh.ogg",
                                                 "Audio/LocalizedVO/FRE/snail_countdown.ogg",
                                                 "Audio/LocalizedVO/FRE/snail_hit_ohhh.ogg"}));
    EXPECT_FALSE(fs::exists(o.outDir + "/Audio/LocalizedVO/ENG/snail_old.ogg"));
    EXPECT_TRUE(fs::exists(o.outDir + "/Audio/LocalizedVO/voices-manifest.txt"));

    std::vector<float> single, countdown;
    int rate = 0, channels = 0;
    ASSERT_TRUE(bake::ReadOgg(o.outDir + "/Audio/LocalizedVO/FRE/snail_hit_ohhh.ogg", single, rate, channels));
    ASSERT_TRUE(bake::ReadOgg(o.outDir + "/Audio/LocalizedVO/FRE/snail_countdown.ogg", countdown, rate, channels));
    EXPECT_EQ(rate, 48000);
    // The second part starts on its beat (1.0 s), after the first part and a gap of quiet.
    EXPECT_GT(countdown.size(), size_t(1.0f * 48000) + single.size() * 9 / 10);
    // The gap is measured from 2400 samples (50 ms) after the first part up to 20 ms before the
    // beat, and the sound from 20 ms after it, so a slightly early or late edge counts for
    // neither.
    float gap = 0, onBeat = 0;
    for (size_t i = single.size() + 2400; i < size_t(0.98f * 48000); ++i) gap = std::max(gap, std::fabs(countdown[i]));
    for (size_t i = size_t(1.02f * 48000); i < size_t(1.2f * 48000); ++i) onBeat = std::max(onBeat, std::fabs(countdown[i]));
    EXPECT_LT(gap, 0.01f);
    EXPECT_GT(onBeat, 0.5f);
}

TEST_F(VoiceBakeTest, FailsLoudlyWhenNothingCanSpeakOrALineIsSilent) {
    const std::vector<float> take = Concat({Silence(0.2f, 22050), Tone(200, 0.4f, 22050)});
    // With en-us, en and fr all refused, even the fallback voice is gone. In the second bake every
    // voice works but the take is pure silence, which has to stop the bake instead of giving an
    // empty clip.
    EXPECT_THROW(BakeVoices(Options(FakeEspeak(take, "en-us en fr"))), bake::BakeError);
    EXPECT_THROW(BakeVoices(Options(FakeEspeak(Silence(0.5f, 22050), ""))), bake::BakeError);
}

TEST_F(VoiceBakeTest, ALineTooLongIsSpokenAgainFasterOrReported) {
    // snail_hit_ohhh asks for 110 words a minute; the first retry asks for more than 130.
    const std::vector<float> slow = Concat({Silence(0.1f, 22050), Tone(200, 3.6f, 22050), Silence(0.1f, 22050)});
    const std::vector<float> fast = Concat({Silence(0.1f, 22050), Tone(200, 2.0f, 22050), Silence(0.1f, 22050)});
    auto noted = [](const VoiceBakeResult& r, const std::string& a, const std::string& b) {
        for (const std::string& n : r.notes)
            if (n.find(a) != std::string::npos && n.find(b) != std::string::npos) return true;
        return false;
    };
    VoiceBakeResult r = BakeVoices(Options(FakeEspeak(slow, "", fast)));
    EXPECT_TRUE(noted(r, "ENG/snail_hit_ohhh: spoken at ", "words a minute to fit"));
    EXPECT_FALSE(noted(r, "ENG/snail_hit_ohhh", "longer than"));
    std::vector<float> clip;
    int rate = 0, channels = 0;
    // Options is called just for the output path; no bake runs with the empty `espeak`.
    ASSERT_TRUE(bake::ReadOgg(Options("").outDir + "/Audio/LocalizedVO/ENG/snail_hit_ohhh.ogg", clip, rate, channels));
    EXPECT_LE(float(clip.size()) / 48000, kMaxClipSeconds);

    // Nothing faster to be had: the clip is still written, and the build log says it is long.
    r = BakeVoices(Options(FakeEspeak(slow, "")));
    EXPECT_TRUE(noted(r, "ENG/snail_hit_ohhh: 3.", "longer than 3.0 s even at full speed"));
    EXPECT_TRUE(fs::exists(Options("").outDir + "/Audio/LocalizedVO/ENG/snail_hit_ohhh.ogg"));
}

}  // namespace
}  // namespace gf::voices
