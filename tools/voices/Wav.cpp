/*
 * Decodes a WAV file held in memory into mono floats. ReadWav loads the file and adds its path to
 * errors; DecodeWav walks the RIFF chunks, takes the layout from fmt and converts the first data
 * chunk. On failure the error text is set and out is left untouched.
 */
#include "Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace gf::voices {

namespace {
// The top byte is widened before the shift, as a value of 128 or more would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
}  // namespace

bool DecodeWav(const std::vector<uint8_t>& bytes, PcmMono& out, std::string& error) {
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    int channels = 0, bits = 0, rate = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = U32(chunk + 4);
        const size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > n) {
                error = "short fmt chunk";
                return false;
            }
            const uint16_t format = U16(bytes.data() + body);
            channels = U16(bytes.data() + body + 2);
            // A rate too large for int turns negative here and fails the lower limit below.
            rate = int(U32(bytes.data() + body + 4));
            bits = U16(bytes.data() + body + 14);
            if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 4000 || rate > 192000) {
                error = "only 16-bit PCM, 1 or 2 channels, 4..192 kHz is read";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The channel count divides below, so it must be known and checked first.
            if (!haveFormat) {
                error = "data before fmt";
                return false;
            }
            const size_t available = n - body;
            // A chunk may claim more bytes than the file has; only those present are read.
            const size_t len = size > available ? available : size;
            // Counts whole frames only: 10 bytes of stereo give 2 frames, and the last 2 bytes are
            // dropped.
            const size_t frames = len / (2 * size_t(channels));
            out.rate = rate;
            out.samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += float(int16_t(U16(bytes.data() + body + (f * channels + c) * 2))) / 32768.0f;
                // Averaging, not summing, keeps two full-scale channels within -1..1.
                out.samples[f] = sum / float(channels);
            }
            return true;
        }
        // Chunks are padded to an even size.
        pos = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

bool ReadWav(const std::string& path, PcmMono& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!DecodeWav(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace gf::voices
