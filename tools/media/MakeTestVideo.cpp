// make_test_video: writes the small video the media tests play.
//
//   make_test_video [out.webm]     (default: assets/Test/grey_ramp.webm under the source tree)
//
// 2 s, 64 x 64, 10 pictures per second, VP8 in WebM, no sound. Picture i (0..19) is one
// flat grey, R = G = B = 20 + 10 * i, so a test can tell from any pixel which picture is on
// screen. Key frame every 10 pictures so a rewind has something to land on. Encoded
// single-threaded with the bit-exact flags, so running it again gives the same bytes.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr int kFps = 10;
constexpr int kPictures = 20;

// The last picture has 20 + 190 = 210. main narrows this to a byte, so 24 pictures (up to 250) is
// the most this ramp can hold.
int Grey(int picture) { return 20 + 10 * picture; }

// FFmpeg reports errors as negative codes; zero and positive results pass.
bool Check(int rc, const char* what) {
    if (rc >= 0) return true;
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, buf, sizeof buf);
    std::fprintf(stderr, "make_test_video: %s: %s\n", what, buf);
    return false;
}

// Writes out each packet the encoder has ready. EAGAIN means it wants another frame, and EOF that
// flushing is complete; both end the loop as success.
bool Drain(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVPacket* pkt) {
    for (;;) {
        const int rc = avcodec_receive_packet(enc, pkt);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (!Check(rc, "encode")) return false;
        // Encoder ticks are tenths of a second. With a stream base of 1/1000, picture 3 moves from
        // 3 to 300. The base is read here, after the header, because the muxer may have changed
        // it.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        // This call takes over the packet's data and leaves it blank, so the same pkt can be
        // reused.
        if (!Check(av_interleaved_write_frame(fmt, pkt), "write")) return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : std::string(GF_SOURCE_DIR) + "/assets/Test/grey_ramp.webm";
    const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
    if (!codec) {
        std::fprintf(stderr, "make_test_video: this FFmpeg has no VP8 encoder (libvpx)\n");
        return 1;
    }
    AVFormatContext* fmt = nullptr;
    if (!Check(avformat_alloc_output_context2(&fmt, nullptr, "webm", out.c_str()), "output")) return 1;
    fmt->flags |= AVFMT_FLAG_BITEXACT;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = kSide;
    enc->height = kSide;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, kFps};
    enc->framerate = AVRational{kFps, 1};
    enc->gop_size = 10;
    enc->thread_count = 1;
    enc->flags |= AV_CODEC_FLAG_BITEXACT;
    enc->bit_rate = 200000;
    // A low quantiser range keeps the decoded greys close to the values put in.
    enc->qmin = 0;
    enc->qmax = 8;
    // Must be set before the encoder opens, since it decides whether codec headers go into the
    // extradata.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(enc->priv_data, "deadline", "best", 0);
    if (!Check(avcodec_open2(enc, codec, nullptr), "open encoder")) return 1;
    // Copied after opening, so the stream also gets what the encoder filled in.
    avcodec_parameters_from_context(st->codecpar, enc);
    // A request for millisecond ticks; avformat_write_header may choose another base.
    st->time_base = AVRational{1, 1000};
    st->avg_frame_rate = AVRational{kFps, 1};
    if (!Check(avio_open(&fmt->pb, out.c_str(), AVIO_FLAG_WRITE), "create file")) return 1;
    if (!Check(avformat_write_header(fmt, nullptr), "header")) return 1;

    // Same size on both sides: only the pixel format changes.
    SwsContext* sws = sws_getContext(kSide, kSide, AV_PIX_FMT_RGBA, kSide, kSide, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = kSide;
    frame->height = kSide;
    // The buffer is sized from the format, width and height set above.
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int i = 0; i < kPictures; ++i) {
        for (size_t p = 0; p < rgba.size(); p += 4) {
            rgba[p] = rgba[p + 1] = rgba[p + 2] = uint8_t(Grey(i));
            rgba[p + 3] = 255;
        }
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame its own copy in that case.
        av_frame_make_writable(frame);
        const uint8_t* src[1] = {rgba.data()};
        const int srcStride[1] = {kSide * 4};
        sws_scale(sws, src, srcStride, 0, kSide, frame->data, frame->linesize);
        // Counts in units of time_base, so picture i starts at i / 10 seconds.
        frame->pts = i;
        if (!Check(avcodec_send_frame(enc, frame), "send") || !Drain(enc, fmt, st, pkt)) return 1;
    }
    // A null frame ends the input, and the encoder then hands over the packets it held back. They
    // must be written before the trailer.
    if (!Check(avcodec_send_frame(enc, nullptr), "flush") || !Drain(enc, fmt, st, pkt)) return 1;
    if (!Check(av_write_trailer(fmt), "trailer")) return 1;
    // The trailer still writes to this file, so it is closed only afterwards.
    avio_closep(&fmt->pb);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    sws_freeContext(sws);
    avcodec_free_context(&enc);
    avformat_free_context(fmt);
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
