/*
 * Encodes mono float samples to Ogg Vorbis and decodes such files back to mono floats. Encoding
 * runs in two layers: Vorbis turns samples into blocks and then packets, and Ogg gathers packets
 * into pages, which go to the file. The header packets must come first, and a zero-length write
 * must end the samples.
 */
#include "Ogg.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "Source.h"
#include "Synth.h"

namespace gf::bake {

size_t WriteOgg(const std::string& path, const std::vector<float>& samples, float quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw BakeError(path + ":0: cannot write");
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, quality) != 0) {
        std::fclose(f);
        throw BakeError(path + ":0: vorbis encoder refused its settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    uint32_t serial = 2166136261u;
    // FNV-1a hash of the name after the last slash. Without a slash, npos + 1 wraps to 0 and the
    // whole path is hashed.
    for (char c : path.substr(path.find_last_of('/') + 1)) serial = (serial ^ uint8_t(c)) * 16777619u;
    ogg_stream_state os;
    // The mask clears the top bit, so the serial is never negative as an int.
    ogg_stream_init(&os, int(serial & 0x7fffffff));
    ogg_packet hdr, hdrComm, hdrCode;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    size_t written = 0;
    ogg_page og;
    auto writePage = [&]() {
        written += std::fwrite(og.header, 1, size_t(og.header_len), f);
        written += std::fwrite(og.body, 1, size_t(og.body_len), f);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage();
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, samples.size() - pos);
        if (n == 0) {
            // Writing zero samples marks the end of the stream. For 10000 samples the passes take
            // 4096, 4096, 1808 and then 0; empty input comes straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            std::memcpy(buf[0], samples.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // If the last packets left no end-of-stream page in the loop above, push out what remains
        // and stop, so the outer loop cannot run on.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) writePage();
            eos = true;
        }
    }
    // Torn down in reverse order of dependence: the block uses the dsp state, which uses the info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    bool ok = std::fclose(f) == 0;
    if (!ok) throw BakeError(path + ":0: write failed");
    return written;
}

bool ReadOgg(const std::string& path, std::vector<float>& samples, int& rate, int& channels) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    rate = int(vi->rate);
    channels = vi->channels;
    samples.clear();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // A negative count is a decoding error or a gap in the data; either fails the read,
        // leaving the samples decoded so far in the vector.
        if (n < 0) {
            ov_clear(&vf);
            return false;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            // Channels are averaged, not summed, so the mix stays in range: 0.5 and 0.1 give 0.3.
            float s = 0;
            for (int c = 0; c < channels; ++c) s += pcm[c][i];
            samples.push_back(s / float(channels));
        }
    }
    ov_clear(&vf);
    return true;
}

}  // namespace gf::bake
