/*
 * Decodes an in-memory Ogg Vorbis file into interleaved float PCM with one or two channels. Decode
 * checks the signature, then lets vorbisfile pull bytes through the read, seek and tell callbacks,
 * which share the cursor in a MemoryReader. It reads blocks until the stream ends, checking the
 * format at each new link and the length at each block. A failure returns nothing, so partly
 * decoded samples are dropped.
 */
#include "platform/media/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace gf {
namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t want = size * count;
    size_t left = r->size - r->pos;
    // Only whole items are delivered, as with fread: with size 4 and 10 bytes left, want becomes 8
    // and the call returns 2.
    if (want > left) want = left - left % size;
    std::memcpy(ptr, r->data + r->pos, want);
    r->pos += want;
    return want / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = int64_t(r->pos) + offset; break;
    case SEEK_END: target = int64_t(r->size) + offset; break;
    default: return -1;
    }
    // The end itself is a valid target, since vorbisfile seeks there to measure the stream. pos
    // never passes size, so the subtraction in ReadCallback cannot wrap.
    if (target < 0 || target > int64_t(r->size)) return -1;
    r->pos = size_t(target);
    return 0;
}

long TellCallback(void* source) { return long(static_cast<MemoryReader*>(source)->pos); }

const char* OpenError(int code) {
    switch (code) {
    case OV_ENOTVORBIS: return "not a Vorbis stream";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "bad Vorbis header";
    case OV_EREAD: return "read error";
    default: return "cannot open Ogg stream";
    }
}

} // namespace

bool OggDecoder::LooksLikeOgg(std::span<const uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

std::optional<PcmBuffer> OggDecoder::Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const char* reason) -> std::optional<PcmBuffer> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (!LooksLikeOgg(bytes)) return fail("not an Ogg file");
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    ov_callbacks callbacks{ReadCallback, SeekCallback, nullptr, TellCallback};
    OggVorbis_File vf;
    const int rc = ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks);
    if (rc != 0) return fail(OpenError(rc));
    // Declared after the successful open, so every later return clears vf, including the error
    // returns inside the loop.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&vf};

    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) return fail("bad Vorbis stream info");
    const int sourceChannels = info->channels;
    const long rate = info->rate;
    PcmBuffer out;
    out.sampleRate = int(rate);
    out.channels = sourceChannels >= 2 ? 2 : 1;
    const int64_t maxFrames = int64_t(kMaxSeconds * double(rate));
    const ogg_int64_t declared = ov_pcm_total(&vf, -1);
    // The declared length only sizes the reservation; the limit is enforced on decoded frames in
    // the loop. At 48000 Hz maxFrames is 86400000.
    if (declared > 0 && declared <= maxFrames) out.samples.reserve(size_t(declared) * size_t(out.channels));

    int64_t frames = 0;
    // Matches no section, so the first block has its format checked too.
    int link = -1;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the page sequence: vorbisfile resyncs, keep going
        if (n < 0) return fail("corrupt Vorbis data");
        if (section != link) {
            const vorbis_info* li = ov_info(&vf, section);
            if (!li || li->channels != sourceChannels || li->rate != rate)
                return fail("chained stream changes rate or channel count");
            link = section;
        }
        if (frames + n > maxFrames) return fail("longer than the 30 minute limit");
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) {
                // pcm holds one array per channel. Lossy decoding can overshoot full scale, so
                // each sample is clamped to the range PcmBuffer promises.
                float v = pcm[c][i];
                out.samples.push_back(v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));
            }
        frames += n;
    }
    return out;
}

} // namespace gf
