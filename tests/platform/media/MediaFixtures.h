/*
 * Builds test input in memory and records what the mixer plays, so that tests can compare exact
 * samples and times. The clip builders hand a ready AudioClip to a test, while the WAV and Ogg
 * encoders turn interleaved float samples into complete file images, which WriteFile can put on
 * disk for code that reads by path. Sine supplies samples in the layout both encoders take. On the
 * output side, CaptureTap stores each running block under its clock frame, so a test can look a
 * sound up by the time it was played.
 */
#pragma once
// Small fixtures for the media tests: clips made in memory, WAV and Ogg files built byte by
// byte, and a tap that records the mixer's output by audio-clock frame.

#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace gf::mediatest {

// A mono clip of `frames` frames, every sample `value`.
inline std::shared_ptr<AudioClip> ConstantClip(float value, int64_t frames, std::string name = "constant") {
    return std::make_shared<AudioClip>(std::move(name), 1, std::vector<float>(size_t(frames), value));
}

// A mono clip whose sample i is (i + 1) / 2^20: every frame is distinguishable, so the
// captured output tells exactly which clip frame played at which clock frame.
inline std::shared_ptr<AudioClip> RampClip(int64_t frames, std::string name = "ramp") {
    // The + 1 keeps frame 0 from being silent, and dividing by a power of two leaves each float
    // exact while i + 1 fits in 24 bits. Samples pass 1.0 once a clip is longer than 2^20 frames.
    std::vector<float> s(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) s[size_t(i)] = float(i + 1) / float(1 << 20);
    return std::make_shared<AudioClip>(std::move(name), 1, std::move(s));
}

// Records the left channel of every block by clock frame; counts paused blocks apart.
class CaptureTap : public AudioTap {
public:
    // Samples are interleaved stereo, hence the halving. A paused block returns before `left` and
    // lastBlockFrames are touched, so those two describe running blocks only.
    void OnMixed(const MixedBlock& block) override {
        if (block.paused) {
            pausedFrames += int64_t(block.samples.size() / 2);
            return;
        }
        const size_t first = size_t(block.clockFrame);
        const size_t frames = block.samples.size() / 2;
        // Blocks need not start at 0 or follow on from each other: with `left` empty, 256 frames
        // at clock frame 512 grow it to 768 and leave 0..511 silent. A block for frames already
        // recorded overwrites them.
        if (left.size() < first + frames) left.resize(first + frames, 0.0f);
        for (size_t i = 0; i < frames; ++i) left[first + i] = block.samples[2 * i];
        lastBlockFrames = int64_t(frames);
    }
    // Frames outside the recording read as silence, so a test may probe before the start or past
    // the end.
    float at(int64_t frame) const { return frame >= 0 && size_t(frame) < left.size() ? left[size_t(frame)] : 0.0f; }
    // First clock frame at or after `from` whose sample is not (near) zero; -1 if none.
    int64_t FirstSound(int64_t from = 0) const {
        // The threshold lies well below RampClip's first sample (1 / 2^20, about 9.5e-7), so at
        // full volume that frame still counts as sound.
        for (size_t i = size_t(from); i < left.size(); ++i)
            if (std::fabs(left[i]) > 1e-9f) return int64_t(i);
        return -1;
    }
    std::vector<float> left;
    int64_t pausedFrames = 0;
    int64_t lastBlockFrames = 0;
};

// ---- WAV bytes --------------------------------------------------------------------------
inline void PutU16(std::vector<uint8_t>& b, uint32_t v) {
    // RIFF numbers are little-endian, so 0x1234 goes out as 34 12. Bits above the low 16 are
    // dropped.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// MakeWav copies these fields into the header unchecked, so bits has to match what it writes per
// sample: 32 or 64 for float, and 8, 16, 24 or 32 for PCM.
struct WavLayout {
    uint16_t formatTag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t subFormat = 1;  // for extensible
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
};

// Encodes `samples` (interleaved, -1..1) as the WAV layout `layout` describes. An extra
// unknown chunk of odd size sits before "data" to exercise chunk skipping and padding.
inline std::vector<uint8_t> MakeWav(const WavLayout& layout, const std::vector<float>& samples) {
    std::vector<uint8_t> data;
    const bool isFloat = layout.formatTag == 3 || (layout.formatTag == 0xFFFE && layout.subFormat == 3);
    for (float s : samples) {
        if (isFloat && layout.bits == 32) {
            uint32_t bits;
            std::memcpy(&bits, &s, 4);
            PutU32(data, bits);
        } else if (isFloat) {
            double d = s;
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            PutU32(data, uint32_t(bits));
            PutU32(data, uint32_t(bits >> 32));
        } else if (layout.bits == 8) {
            // 8-bit WAV is unsigned with silence at 128, unlike the wider signed formats: -1, 0
            // and 1 become 1, 128 and 255.
            data.push_back(uint8_t(std::lround(s * 127.0f) + 128));
        } else if (layout.bits == 16) {
            PutU16(data, uint16_t(int16_t(std::lround(s * 32767.0f))));
        } else if (layout.bits == 24) {
            // The low three bytes of the two's complement value are the 24-bit sample: -1.0 gives
            // -8388607, written as 01 00 80.
            const int32_t v = int32_t(std::lround(double(s) * 8388607.0));
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(v >> 8));
            data.push_back(uint8_t(v >> 16));
        } else {
            // The product is taken in double because 2147483647 as a float rounds up to 2^31,
            // which would overflow int32_t at full scale.
            PutU32(data, uint32_t(int32_t(std::lround(double(s) * 2147483647.0))));
        }
    }
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    PutU32(b, 0);  // patched below
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // Bytes per frame over all channels: 2 channels of 24 bits give 6.
    const uint16_t blockAlign = uint16_t(layout.channels * layout.bits / 8);
    PutU32(b, layout.formatTag == 0xFFFE ? 40 : 16);
    PutU16(b, layout.formatTag);
    PutU16(b, layout.channels);
    PutU32(b, layout.rate);
    PutU32(b, layout.rate * blockAlign);
    PutU16(b, blockAlign);
    PutU16(b, layout.bits);
    if (layout.formatTag == 0xFFFE) {
        // The 22 bytes that follow are valid bits (2), speaker mask (4) and a 16-byte subformat
        // GUID that begins with subFormat. With this size field they make up the 24 bytes by which
        // 40 exceeds 16.
        PutU16(b, 22);
        PutU16(b, layout.bits);
        PutU32(b, layout.channels == 1 ? 4 : 3);
        PutU16(b, layout.subFormat);
        for (uint8_t g : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) b.push_back(g);
    }
    PutTag(b, "LIST");
    // The declared size leaves out the pad byte, so a reader has to round 3 up to 4 to land on
    // "data".
    PutU32(b, 3);
    b.push_back('a');
    b.push_back('b');
    b.push_back('c');
    b.push_back(0);  // pad byte of the odd-sized chunk
    PutTag(b, "data");
    PutU32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size excludes its own tag and size field, and is known only now. Two 16-bit mono
    // samples make a 60-byte file, so 52 is stored.
    const uint32_t riff = uint32_t(b.size() - 8);
    b[4] = uint8_t(riff);
    b[5] = uint8_t(riff >> 8);
    b[6] = uint8_t(riff >> 16);
    b[7] = uint8_t(riff >> 24);
    return b;
}

// ---- Ogg Vorbis bytes -------------------------------------------------------------------
// Encodes `samples` (interleaved) with libvorbisenc at high quality.
inline std::vector<uint8_t> MakeOgg(int channels, long rate, const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.9f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    auto writePage = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Flushing after the three header packets makes the audio start on a fresh page, as Ogg Vorbis
    // requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) writePage(og);
    // Moves every block the encoder has ready through analysis and bitrate management into the Ogg
    // stream, and writes out the pages that have filled. It runs after each write so that finished
    // blocks do not pile up.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
    };
    const long frames = long(samples.size()) / channels;
    for (long done = 0; done < frames;) {
        const long n = std::min(1024L, frames - done);
        // libvorbis takes one plane per channel, so the copy below de-interleaves. The buffer is
        // requested anew for each chunk; 2500 frames go in as 1024, 1024 and 452.
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buf[c][i] = samples[size_t((done + i) * channels + c)];
        vorbis_analysis_wrote(&vd, int(n));
        done += n;
        drain();
    }
    // Writing zero frames marks the end of the stream. The drain after it collects the last
    // blocks, and the flush forces out the final page even if it is not full.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage(og);
    // Cleared in reverse order of setup, since the block refers to the dsp state and that to the
    // info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// All channels carry the same wave in phase, starting at zero; `amplitude` is the peak. At hz =
// rate / 4 the default gives about 0, 0.5, 0, -0.5.
inline std::vector<float> Sine(double hz, long rate, long frames, int channels, float amplitude = 0.5f) {
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i * channels + c)] = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / double(rate)));
    return s;
}

// Replaces an existing file. The stream closes on return, so a reader can open the path straight
// away; the directory must already exist.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace gf::mediatest
