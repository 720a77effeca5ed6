// Decoding WAV and Ogg Vorbis files, resampling to 48 kHz, and clip length.

#include "MediaFixtures.h"
#include "platform/media/AudioClip.h"
#include "platform/media/OggDecoder.h"
#include "platform/media/Resampler.h"
#include "platform/media/WavDecoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gf {
namespace {

using namespace mediatest;

// Encodes known samples into WAV and Ogg Vorbis bytes in memory, decodes them and compares the
// result with what went in. The WAV tests cover sample formats, wide files, non-finite values, cut
// data and corrupt header fields. The damage tests feed seeded random corruption to both decoders,
// where a refusal is as good as a result that keeps its bounds. The resampler tests pass plain PCM
// buffers straight to Convert, while the clip tests go through AudioClip, whose result is at 48
// kHz.
const std::vector<float> kStereoSamples = {0.0f, 0.5f, -0.5f, 0.25f, 0.75f, -0.75f, -0.125f, 0.999f};

struct WavCase {
    const char* name;
    WavLayout layout;
    // Largest allowed error per sample, chosen by format: an 8-bit step is 1/128, so 1/100 leaves
    // room for just over one step, while 0 for 32-bit float demands the exact value back.
    float tolerance;
};

class WavFormats : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavFormats, DecodeToTheSamplesThatWereWritten) {
    const WavCase& c = GetParam();
    std::vector<float> input;
    // A mono layout takes the left sample of each frame, so its input is 0, -0.5, 0.75, -0.125.
    for (size_t i = 0; i < kStereoSamples.size(); ++i)
        if (c.layout.channels == 2 || i % 2 == 0) input.push_back(kStereoSamples[i]);
    std::string error;
    auto pcm = WavDecoder::Decode(MakeWav(c.layout, input), &error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->sampleRate, int(c.layout.rate));
    EXPECT_EQ(pcm->channels, int(c.layout.channels));
    ASSERT_EQ(pcm->samples.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) EXPECT_NEAR(pcm->samples[i], input[i], c.tolerance) << "sample " << i;
}

// Layouts start with the format tag and the sample type, 1 for integer PCM and 3 for float; the
// extensible tag 0xFFFE leaves the real type to the second number. The names become part of the
// test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, WavFormats,
    ::testing::Values(WavCase{"u8_mono", {1, 1, 1, 22050, 8}, 1.0f / 100},
                      WavCase{"s16_stereo", {1, 1, 2, 44100, 16}, 1.0f / 16000},
                      WavCase{"s24_stereo", {1, 1, 2, 48000, 24}, 1e-6f},
                      WavCase{"s32_mono", {1, 1, 1, 96000, 32}, 1e-6f},
                      WavCase{"f32_stereo", {3, 3, 2, 48000, 32}, 0.0f},
                      WavCase{"f64_mono", {3, 3, 1, 8000, 64}, 1e-7f},
                      WavCase{"extensible_s16", {0xFFFE, 1, 2, 44100, 16}, 1.0f / 16000},
                      WavCase{"extensible_f32", {0xFFFE, 3, 1, 48000, 32}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavDecoder, WiderFilesKeepTheFrontPair) {
    // Four channels: frame i holds i, -i, 0.9, 0.9 (in tenths): only the first two survive.
    std::vector<float> input;
    for (int i = 0; i < 4; ++i) input.insert(input.end(), {0.1f * float(i), -0.1f * float(i), 0.9f, 0.9f});
    auto pcm = WavDecoder::Decode(MakeWav({3, 3, 4, 48000, 32}, input));
    ASSERT_TRUE(pcm);
    ASSERT_EQ(pcm->channels, 2);
    ASSERT_EQ(pcm->frames(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(pcm->samples[size_t(2 * i)], 0.1f * float(i));
        EXPECT_FLOAT_EQ(pcm->samples[size_t(2 * i + 1)], -0.1f * float(i));
    }
}

TEST(WavDecoder, NonFiniteFloatSamplesBecomeSilenceOrFullScale) {
    auto pcm = WavDecoder::Decode(MakeWav({3, 3, 1, 48000, 32}, {std::nanf(""), INFINITY, -INFINITY, 2.0f}));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->samples, (std::vector<float>{0.0f, 1.0f, -1.0f, 1.0f}));
}

TEST(WavDecoder, DataChunkCutShortKeepsTheWholeFramesPresent) {
    auto bytes = MakeWav({1, 1, 2, 48000, 16}, kStereoSamples);  // 4 frames of 4 bytes
    // Only the buffer shrinks; the chunk size in the header still promises 16 bytes. 11 remain,
    // which is two whole frames and 3 bytes of a third that must be dropped.
    bytes.resize(bytes.size() - 5);                              // cuts into frame 3
    std::string error;
    auto pcm = WavDecoder::Decode(bytes, &error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->frames(), 2);
}

// Offsets in a MakeWav file with the plain 16-byte fmt chunk.
constexpr size_t kFmtSize = 16, kFmtTag = 20, kChannels = 22, kRate = 24, kBlockAlign = 32, kBits = 34, kListSize = 40;

struct CorruptCase {
    const char* name;
    size_t offset;  // where to write `value` (little-endian, `width` bytes); SIZE_MAX: truncate to `value`
    uint32_t value;
    int width;
};

class WavCorruption : public ::testing::TestWithParam<CorruptCase> {};

// Starts from a valid layout and breaks one thing, so a refusal can be traced to that one field or
// cut. Decode must return nothing and also fill in the error.
TEST_P(WavCorruption, IsRefusedWithAReason) {
    const CorruptCase& c = GetParam();
    auto bytes = MakeWav({1, 1, 2, 48000, 16}, kStereoSamples);
    if (c.offset == SIZE_MAX) {
        bytes.resize(c.value);
    } else {
        for (int i = 0; i < c.width; ++i) bytes[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
    }
    std::string error;
    EXPECT_FALSE(WavDecoder::Decode(bytes, &error));
    EXPECT_FALSE(error.empty());
}

// A block align of 3 contradicts 16-bit stereo, which needs 4 bytes a frame. The chunk size
// 0xFFFFFFF0 would wrap a 32-bit offset if it were simply added. The fmt chunk ends at byte 36, so
// a cut at 44 leaves just the 8-byte header of the chunk after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavCorruption,
    ::testing::Values(CorruptCase{"not_riff", 0, 0x58464952u /* RIFX */, 4},
                      CorruptCase{"fmt_past_end", kFmtSize, 100000, 4},
                      CorruptCase{"fmt_too_short", kFmtSize, 12, 4},
                      CorruptCase{"compressed_format", kFmtTag, 2, 2},
                      CorruptCase{"zero_channels", kChannels, 0, 2},
                      CorruptCase{"zero_rate", kRate, 0, 4},
                      CorruptCase{"block_align_lies", kBlockAlign, 3, 2},
                      CorruptCase{"odd_bit_depth", kBits, 12, 2},
                      CorruptCase{"unknown_chunk_past_end", kListSize, 0xFFFFFFF0u, 4},
                      CorruptCase{"header_only", SIZE_MAX, 12, 0},
                      CorruptCase{"no_data_chunk", SIZE_MAX, 44, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Random damage: flipped bytes, cut files, and chunk sizes set to extremes. Nothing may read
// outside the buffer (the sanitizer build checks) and whatever decodes must be well formed.
TEST(WavDecoder, SurvivesRandomDamage) {
    const auto good = MakeWav({1, 1, 2, 44100, 16}, Sine(300.0, 44100, 64, 2));
    uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic that wraps give the same sequence on each run, so a
    // failing round can be repeated.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int decoded = 0;
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> bytes = good;
        for (int n = int(next() % 4) + 1; n > 0; --n) {
            const size_t at = next() % bytes.size();
            // Four bytes are overwritten only if they fit. The two extremes are the largest
            // unsigned and the largest signed 32-bit value, which provoke overflow when a parser
            // adds them to an offset.
            if (next() % 3 == 0 && at + 4 <= bytes.size()) {
                const uint32_t extreme = next() % 2 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
                for (int b = 0; b < 4; ++b) bytes[at + size_t(b)] = uint8_t(extreme >> (8 * b));
            } else {
                bytes[at] = uint8_t(next());
            }
        }
        // The cut comes after the byte damage because it may leave an empty buffer, and the
        // remainder by bytes.size() above needs a non-zero size.
        if (next() % 4 == 0) bytes.resize(next() % bytes.size());
        if (auto pcm = WavDecoder::Decode(bytes)) {
            ++decoded;
            ASSERT_TRUE(pcm->channels == 1 || pcm->channels == 2);
            ASSERT_GT(pcm->sampleRate, 0);
            ASSERT_EQ(pcm->samples.size() % size_t(pcm->channels), 0u);
            // A NaN fails both comparisons, so this rejects it along with values out of range.
            for (float v : pcm->samples) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
        }
    }
    // Without at least one success the checks inside the loop would never have run.
    EXPECT_GT(decoded, 0) << "damage to sample bytes alone still decodes";
}

// ---- Ogg Vorbis -------------------------------------------------------------------------

int ZeroCrossings(const std::vector<float>& interleaved, int channels, int channel) {
    int n = 0;
    // Compares each frame with the one before, so it starts at the second frame. Zero counts as
    // positive: -0.1, 0, 0.1 gives one crossing, not two.
    for (size_t i = size_t(channels); i < interleaved.size(); i += size_t(channels))
        if ((interleaved[i - size_t(channels) + size_t(channel)] < 0) != (interleaved[i + size_t(channel)] < 0)) ++n;
    return n;
}

TEST(OggDecoder, DecodesAndResamplesASineKeepingPitchAndLength) {
    const long rate = 44100;
    const auto bytes = MakeOgg(2, rate, Sine(440.0, rate, rate / 2, 2));
    std::string error;
    auto clip = AudioClip::Decode("tone", bytes, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 48000);
    EXPECT_NEAR(clip->length(), 0.5f, 0.002f);
    std::vector<float> samples(clip->data(), clip->data() + clip->samples() * 2);
    // 440 Hz over 0.5 s: 440 sign changes per channel, give or take the edges.
    EXPECT_NEAR(ZeroCrossings(samples, 2, 0), 440, 3);
    double energy = 0;
    // Leaves out 4800 frames, 0.1 s, at both ends to keep edge effects out; the divisor drops the
    // same 9600. A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    for (int64_t i = 4800; i < clip->samples() - 4800; ++i) energy += double(samples[size_t(2 * i)]) * samples[size_t(2 * i)];
    const double rms = std::sqrt(energy / double(clip->samples() - 9600));
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);
}

TEST(OggDecoder, RefusesGarbageAndBrokenHeaders) {
    std::vector<uint8_t> garbage = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 4000; ++i) garbage.push_back(uint8_t(i * 37 + 11));
    std::string error;
    EXPECT_FALSE(OggDecoder::Decode(garbage, &error));
    EXPECT_FALSE(error.empty());

    auto bytes = MakeOgg(1, 48000, Sine(300.0, 48000, 4800, 1));
    bytes[30] ^= 0xFF;  // inside the identification header page: checksum and header break
    EXPECT_FALSE(OggDecoder::Decode(bytes, &error));

    EXPECT_FALSE(AudioClip::Decode("x", std::vector<uint8_t>{1, 2, 3}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(OggDecoder, SurvivesRandomDamage) {
    const auto good = MakeOgg(2, 44100, Sine(500.0, 44100, 4410, 2));
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes = good;
        for (int n = int(next() % 6) + 1; n > 0; --n) bytes[next() % bytes.size()] = uint8_t(next());
        if (next() % 3 == 0) bytes.resize(4 + next() % (bytes.size() - 4));
        if (auto pcm = OggDecoder::Decode(bytes)) {
            ASSERT_TRUE(pcm->channels == 1 || pcm->channels == 2);
            ASSERT_LE(pcm->frames(), int64_t(OggDecoder::kMaxSeconds * 44100));
        }
    }
}

// ---- resampling -------------------------------------------------------------------------

TEST(Resampler, KeepsDurationForCommonRates) {
    for (int rate : {8000, 11025, 22050, 32000, 44100, 88200, 96000}) {
        // Three sevenths of a second need not give a whole output length: at 44100 it is 18900
        // frames, or 20571.43 at 48 kHz, and the expected count rounds that to 20571.
        PcmBuffer in{rate, 1, std::vector<float>(size_t(rate) * 3 / 7, 0.1f)};
        const int64_t inFrames = in.frames();
        PcmBuffer out = Resampler::Convert(std::move(in), 48000);
        EXPECT_EQ(out.frames(), (inFrames * 48000 + rate / 2) / rate) << rate;
        EXPECT_EQ(out.sampleRate, 48000);
    }
}

// A filter that took the missing neighbours at either end for silence would dip there, so even the
// first and last frames are checked. Two different levels also expose swapped channels.
TEST(Resampler, ConstantSignalStaysConstantUpToTheEdges) {
    PcmBuffer in{44100, 2, {}};
    for (int i = 0; i < 2000; ++i) in.samples.insert(in.samples.end(), {0.3f, -0.6f});
    PcmBuffer out = Resampler::Convert(std::move(in), 48000);
    ASSERT_GT(out.frames(), 0);
    for (int64_t i = 0; i < out.frames(); ++i) {
        ASSERT_NEAR(out.samples[size_t(2 * i)], 0.3f, 1e-5f) << i;
        ASSERT_NEAR(out.samples[size_t(2 * i + 1)], -0.6f, 1e-5f) << i;
    }
}

TEST(Resampler, UpsampledSineMatchesTheIdealCurve) {
    const long rate = 44100;
    PcmBuffer in{int(rate), 1, Sine(1000.0, rate, rate / 10, 1)};
    PcmBuffer out = Resampler::Convert(std::move(in), 48000);
    double worst = 0;
    // Skips 200 frames at both ends, where the filter runs out of input. The ideal curve starts at
    // phase zero, so this also catches a time shift: one output frame of delay at 1 kHz would be
    // an error of up to 0.065.
    for (int64_t j = 200; j < out.frames() - 200; ++j) {
        const double ideal = 0.5 * std::sin(2.0 * M_PI * 1000.0 * double(j) / 48000.0);
        worst = std::max(worst, std::fabs(double(out.samples[size_t(j)]) - ideal));
    }
    EXPECT_LT(worst, 2e-3);
}

TEST(Resampler, DownsamplingRemovesWhatTheNewRateCannotHold) {
    // 30 kHz is above the 24 kHz Nyquist limit of the output; it must not fold back as 18 kHz.
    PcmBuffer in{96000, 1, Sine(30000.0, 96000, 9600, 1)};
    PcmBuffer out = Resampler::Convert(std::move(in), 48000);
    double energy = 0;
    for (int64_t j = 200; j < out.frames() - 200; ++j) energy += double(out.samples[size_t(j)]) * out.samples[size_t(j)];
    // The input has an RMS of about 0.354, so passing means the tone is reduced at least 35 times.
    EXPECT_LT(std::sqrt(energy / double(out.frames() - 400)), 0.01);
}

TEST(AudioClip, LengthIsFramesOverFrequency) {
    // 11025 frames at 22050 Hz become 24000 at 48 kHz; samples() and length() describe the
    // converted audio, and the duration stays 0.5 s.
    auto clip = AudioClip::FromPcm("half", PcmBuffer{22050, 1, std::vector<float>(22050 / 2, 0.0f)});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 24000);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->channels(), 1);
}

} // namespace
} // namespace gf
