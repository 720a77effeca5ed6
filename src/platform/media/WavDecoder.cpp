/*
 * Turns the bytes of a WAV file into float samples with one or two channels. Decode walks the
 * chunk list first, validating the format through ParseFormat and remembering where the sample
 * data lies, and converts only after the walk, so the two chunks may come in either order.
 * SampleAt then reads each sample and Sanitize brings it into -1 to 1. Failures return nullopt and
 * put a reason in `error` when the caller passed one.
 */
#include "platform/media/WavDecoder.h"

#include <cstring>

namespace gf {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxChannels = 32;
constexpr uint32_t kMaxSampleRate = 768000;

// WAV stores numbers little-endian; assembling them from bytes works at any alignment and on any
// host byte order.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting: 0x80 or more shifted by 24 would not fit a
    // signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Returns false in every case, so a check can report and leave in one statement.
bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

struct Format {
    uint16_t tag = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t blockAlign = 0;
    uint32_t bitsPerSample = 0;
};

// The caller must have checked that `size` bytes are readable at `p`. SampleAt and the division in
// Decode rely on what is accepted here.
bool ParseFormat(const uint8_t* p, uint32_t size, Format& f, std::string* error) {
    if (size < 16) return Fail(error, "fmt chunk shorter than 16 bytes");
    f.tag = ReadU16(p);
    f.channels = ReadU16(p + 2);
    f.sampleRate = ReadU32(p + 4);
    f.blockAlign = ReadU16(p + 12);
    f.bitsPerSample = ReadU16(p + 14);
    if (f.tag == kFormatExtensible) {
        // cbSize(2) validBits(2) channelMask(4) subFormat GUID(16): the GUID starts with the
        // plain format tag.
        if (size < 40) return Fail(error, "extensible fmt chunk shorter than 40 bytes");
        // The GUID follows the 16 basic bytes and 2 + 2 + 4 bytes of extension, hence offset 24.
        f.tag = ReadU16(p + 24);
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) return Fail(error, "unsupported sample format (not PCM or float)");
    if (f.channels == 0 || f.channels > kMaxChannels) return Fail(error, "bad channel count");
    if (f.sampleRate == 0 || f.sampleRate > kMaxSampleRate) return Fail(error, "bad sample rate");
    const bool intOk = f.tag == kFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16 ||
                                               f.bitsPerSample == 24 || f.bitsPerSample == 32);
    const bool floatOk = f.tag == kFormatFloat && (f.bitsPerSample == 32 || f.bitsPerSample == 64);
    if (!intOk && !floatOk) return Fail(error, "unsupported bits per sample");
    // Stereo 16-bit must give 2 * 2 = 4. As channels and bits are already known to be nonzero,
    // this also guarantees that blockAlign is not zero.
    if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return Fail(error, "block align does not match channels and bits");
    return true;
}

float SampleAt(const uint8_t* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bitsPerSample == 32) {
            float v;
            uint32_t bits = ReadU32(p);
            std::memcpy(&v, &bits, 4);
            return v;
        }
        uint64_t bits = uint64_t(ReadU32(p)) | (uint64_t(ReadU32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &bits, 8);
        return float(v);
    }
    switch (f.bitsPerSample) {
    // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992. The
    // wider integer formats are signed.
    case 8: return (float(p[0]) - 128.0f) * (1.0f / 128.0f);
    case 16: return float(int16_t(ReadU16(p))) * (1.0f / 32768.0f);
    case 24: {
        // Places the three bytes at the top of the word, then shifts down so that the sign bit is
        // extended: FF FF FF becomes 0xFFFFFF00 and then -1.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    }
    default: return float(int32_t(ReadU32(p))) * (1.0f / 2147483648.0f);
    }
}

float Sanitize(float v) {
    // NaN and infinities from a float file would poison the whole mix; clamp everything else.
    if (!(v == v)) return 0.0f;
    // Infinities end up here as well and become -1 or 1.
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

bool WavDecoder::LooksLikeWav(std::span<const uint8_t> b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

std::optional<PcmBuffer> WavDecoder::Decode(std::span<const uint8_t> bytes, std::string* error) {
    if (!LooksLikeWav(bytes)) {
        Fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    const uint8_t* base = bytes.data();
    const size_t total = bytes.size();
    // The RIFF size field is ignored on purpose: chunks are bounded by the real file size.
    size_t pos = 12;
    Format fmt;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    // pos never exceeds total, so the subtractions below cannot wrap; fewer than 8 bytes left
    // cannot hold a chunk header and end the walk.
    while (pos + 8 <= total) {
        const uint8_t* header = base + pos;
        const uint32_t size = ReadU32(header + 4);
        const size_t bodyStart = pos + 8;
        const size_t available = total - bodyStart;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size > available) {
                Fail(error, "fmt chunk runs past the end of the file");
                return std::nullopt;
            }
            if (!ParseFormat(base + bodyStart, size, fmt, error)) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (data) {
                Fail(error, "more than one data chunk");
                return std::nullopt;
            }
            // Points into the caller's bytes, which must stay alive until the conversion is done.
            data = base + bodyStart;
            // A truncated recording still plays: the declared size is cut to what the file really
            // holds.
            dataBytes = size > available ? available : size;
            if (size > available) break;  // cut short: nothing can follow
        } else if (size > available) {
            Fail(error, "chunk runs past the end of the file");
            return std::nullopt;
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        const size_t advance = 8 + size_t(size) + (size & 1u);
        // Compared with what remains, so a final chunk lacking its pad byte ends the walk without
        // an error.
        if (advance > total - pos) break;
        pos += advance;
    }
    if (!haveFormat) {
        Fail(error, "no fmt chunk");
        return std::nullopt;
    }
    if (!data) {
        Fail(error, "no data chunk");
        return std::nullopt;
    }
    // Integer division drops an incomplete last frame: 10 bytes at 4 per frame give 2. An empty
    // data chunk gives a valid buffer with no samples.
    const size_t frameCount = dataBytes / fmt.blockAlign;
    const size_t bytesPerSample = fmt.bitsPerSample / 8;
    PcmBuffer out;
    out.sampleRate = int(fmt.sampleRate);
    // Files with more than two channels keep the first two; the rest are skipped, not mixed in.
    out.channels = fmt.channels >= 2 ? 2 : 1;
    out.samples.resize(frameCount * size_t(out.channels));
    for (size_t i = 0; i < frameCount; ++i) {
        // Steps by the file's full frame size, which passes over the unused channels.
        const uint8_t* frame = data + i * fmt.blockAlign;
        for (int c = 0; c < out.channels; ++c)
            out.samples[i * size_t(out.channels) + size_t(c)] = Sanitize(SampleAt(frame + size_t(c) * bytesPerSample, fmt));
    }
    return out;
}

} // namespace gf
