/*
 * Decodes a file's video stream on one worker thread and hands RGBA pictures to the game thread
 * through a four-slot ring. Run opens the file, then DecodeLoop alternates between feeding packets
 * and passing decoded frames to Emit, which converts each into the next unused slot; TakeFrame
 * empties slots from the other end. mutex_ guards the ring counters and the stop, rewind and end
 * flags, and changed_ wakes either side. The size and timing fields are written without the lock,
 * before status_ becomes Ready, so the game thread may read them only after seeing Ready.
 */
#include "platform/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace gf {
namespace {

// The buffer starts zeroed, so the result is a terminated string whatever av_strerror writes.
std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's own log would print several lines per broken file from the worker thread; our
// single line (the player's) says what went wrong instead.
void QuietFfmpegOnce() {
    // The log level is one setting for the whole process, so the first decoder sets it for all
    // later ones.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

constexpr double kTimeEpsilon = 1e-4;  // seconds; absorbs rounding of millisecond time bases

} // namespace

// Lives on the worker's stack in Run, so it is released on the worker before the destructor's join
// returns. lastTime below zero means no picture has been timed yet in this pass.
struct VideoDecoder::Codec {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1000};
    int64_t startPts = AV_NOPTS_VALUE;
    double lastTime = -1.0;
    double lastDuration = 0.0;

    // The FFmpeg free functions accept null, so Open may return at any stage and whatever exists
    // by then is released.
    ~Codec() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// The thread starts in the body, once every member is initialised, because Run uses them at once.
VideoDecoder::VideoDecoder(std::string path) : path_(std::move(path)) {
    QuietFfmpegOnce();
    worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a worker between testing its wait condition and going to
        // sleep cannot miss the wakeup.
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::string VideoDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// The reason is stored before the status, so whoever sees Failed also finds error_ filled in.
void VideoDecoder::Fail(std::string reason) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(reason);
    }
    status_.store(Status::Failed, std::memory_order_release);
    changed_.notify_all();
}

bool VideoDecoder::WaitUntilSettled(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return status() != Status::Opening; });
}

bool VideoDecoder::reachedEnd() const {
    std::lock_guard lock(mutex_);
    return ended_ && queued_ == 0;
}

double VideoDecoder::endTime() const {
    std::lock_guard lock(mutex_);
    return endTime_;
}

void VideoDecoder::Seek(double seconds) {
    // Written as a negated comparison so that NaN becomes 0 too.
    if (!(seconds > 0.0)) seconds = 0.0;
    {
        std::lock_guard lock(mutex_);
        rewind_ = true;
        seekTarget_ = seconds;
        queued_ = 0;
        ended_ = false;
    }
    // Moves the lateness test along with the target. After a jump back from 60 s to 0 the old hint
    // would make Emit discard the new pictures as late; after a jump forward it discards those
    // between the key picture and the target.
    clockHint_.store(seconds, std::memory_order_relaxed);
    changed_.notify_all();
}

bool VideoDecoder::TakeFrame(double time, bool wait, Picture& out, std::chrono::milliseconds timeout) {
    if (status() != Status::Ready) return false;
    clockHint_.store(time, std::memory_order_relaxed);
    const size_t bytes = size_t(width_) * size_t(height_) * 4;
    // The swap below puts this buffer into the ring, where sws_scale later writes a whole picture,
    // so it must have the full size.
    if (out.rgba.size() != bytes) out.rgba.assign(bytes, 0);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool took = false;
    int consumed = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (wait) {
            // Settled for `time`: a picture later than it is queued, the ring is full (take
            // and look again) or nothing more will come.
            // A pending rewind is waited out: its first pictures are what `time` wants.
            changed_.wait_until(lock, deadline, [&] {
                if (stop_ || status() == Status::Failed) return true;
                return !rewind_ && (ended_ || queued_ == kSlots ||
                                    (queued_ > 0 && slots_[(readSlot_ + queued_ - 1) % kSlots].time > time + kTimeEpsilon));
            });
        }
        if (rewind_) break;  // the worker has not restarted yet: nothing of the new pass exists
        bool freed = false;
        // With time 0.10 and pictures at 0.00, 0.04, 0.08 and 0.12 queued, three are consumed,
        // `out` ends up with 0.08, and two count as dropped.
        while (queued_ > 0 && slots_[readSlot_].time <= time + kTimeEpsilon) {
            Picture& slot = slots_[readSlot_];
            std::swap(slot.rgba, out.rgba);
            out.time = slot.time;
            out.index = slot.index;
            readSlot_ = (readSlot_ + 1) % kSlots;
            --queued_;
            took = true;
            freed = true;
            ++consumed;
        }
        // The worker may be asleep in Emit on a full ring; without this it would not notice the
        // free slots.
        if (freed) changed_.notify_all();
        const bool pastTime = queued_ > 0;  // what is left is later than `time`
        // Another round is needed only when waiting emptied the ring without meeting a later
        // picture: the worker may still deliver a newer one that is also due.
        if (!wait || !freed || pastTime || ended_ || std::chrono::steady_clock::now() >= deadline) break;
    }
    if (consumed > 1) dropped_.fetch_add(consumed - 1, std::memory_order_relaxed);
    return took;
}

void VideoDecoder::Run() {
    Codec c;
    if (!Open(c)) return;
    DecodeLoop(c);
}

// Fills in `c` and the size and timing fields. Success leaves the status at Opening: Emit switches
// it to Ready once the first picture is queued.
bool VideoDecoder::Open(Codec& c) {
    int rc = avformat_open_input(&c.format, path_.c_str(), nullptr, nullptr);
    if (rc < 0) {
        Fail("cannot open: " + AvError(rc));
        return false;
    }
    rc = avformat_find_stream_info(c.format, nullptr);
    if (rc < 0) {
        Fail("cannot read stream info: " + AvError(rc));
        return false;
    }
    const AVCodec* decoder = nullptr;
    c.stream = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (c.stream < 0 || !decoder) {
        Fail("no decodable video stream");
        return false;
    }
    AVStream* st = c.format->streams[c.stream];
    c.timeBase = st->time_base;
    // May be AV_NOPTS_VALUE, in which case Emit takes the first timestamp it meets as the origin.
    c.startPts = st->start_time;
    c.codec = avcodec_alloc_context3(decoder);
    if (!c.codec || avcodec_parameters_to_context(c.codec, st->codecpar) < 0) {
        Fail("cannot set up the decoder");
        return false;
    }
    // Frame threading pays off only for big pictures; small ones decode faster on one.
    c.codec->thread_count = st->codecpar->width * st->codecpar->height >= 640 * 360 ? 2 : 1;
    rc = avcodec_open2(c.codec, decoder, nullptr);
    if (rc < 0) {
        Fail("cannot open the decoder: " + AvError(rc));
        return false;
    }
    // Checked before the slots are allocated; at 4096 x 4096 one picture already takes 64 MiB.
    if (c.codec->width <= 0 || c.codec->height <= 0 || c.codec->width > kMaxSide || c.codec->height > kMaxSide) {
        Fail("unsupported picture size " + std::to_string(c.codec->width) + "x" + std::to_string(c.codec->height));
        return false;
    }
    width_ = c.codec->width;
    height_ = c.codec->height;
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    // Inverts the rate: 25/1 gives 0.04 s. Without a usable rate the default of 1/30 stays, so the
    // division in Emit never meets zero.
    if (rate.num > 0 && rate.den > 0) frameDuration_ = av_q2d(av_inv_q(rate));
    // The stream counts in its own time base (5000 ticks of 1/1000 are 5 s), the container in
    // AV_TIME_BASE units, hence two conversions.
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        duration_ = double(st->duration) * av_q2d(st->time_base);
    else if (c.format->duration > 0)
        duration_ = double(c.format->duration) / AV_TIME_BASE;
    const size_t bytes = size_t(width_) * size_t(height_) * 4;
    for (Picture& p : slots_) p.rgba.assign(bytes, 0);
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    if (!c.packet || !c.frame) {
        Fail("out of memory");
        return false;
    }
    return true;
}

// Times one frame, drops it if late, otherwise waits for a slot and converts into it. True means
// carry on, also when the frame was discarded; false ends the worker.
bool VideoDecoder::Emit(Codec& c, const void* frameArg) {
    const auto* f = static_cast<const AVFrame*>(frameArg);
    int64_t ts = f->best_effort_timestamp;
    double duration = f->pkt_duration > 0 ? double(f->pkt_duration) * av_q2d(c.timeBase) : frameDuration_;
    double time;
    // A frame without a timestamp is placed where the previous one ended, or at 0 when it is the
    // first.
    if (ts == AV_NOPTS_VALUE) {
        time = c.lastTime < 0.0 ? 0.0 : c.lastTime + c.lastDuration;
    } else {
        if (c.startPts == AV_NOPTS_VALUE) c.startPts = ts;
        time = double(ts - c.startPts) * av_q2d(c.timeBase);
    }
    if (time < 0.0) time = 0.0;
    // Recorded before the lateness test, so the end time stays right even when the last pictures
    // are dropped.
    c.lastTime = time;
    c.lastDuration = duration;
    const auto index = int64_t(std::llround(time / frameDuration_));

    // Late already: the picture after it would be due too, so nobody will ever see this one.
    // The first picture is always kept: it is what "prepared" shows.
    if (status() != Status::Opening && time + duration <= clockHint_.load(std::memory_order_relaxed) - kTimeEpsilon) {
        // With the clock at 1.00 and 0.04 s per picture, one at 0.90 ends at 0.94 and is skipped,
        // while one at 0.98 is still showing and is kept.
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    int slot;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || rewind_ || queued_ < kSlots; });
        if (stop_) return false;
        if (rewind_) return true;
        // First slot after the queued ones: readSlot_ 3 with 2 queued gives slot 1. It stays right
        // while unlocked, because TakeFrame raises readSlot_ and lowers queued_ by the same
        // amount.
        slot = (readSlot_ + queued_) % kSlots;
    }
    // The slot is not published yet, so it is ours to write without the lock.
    c.sws = sws_getCachedContext(c.sws, f->width, f->height, AVPixelFormat(f->format), width_, height_,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c.sws) {
        Fail("cannot convert pixel format");
        return false;
    }
    uint8_t* dst[4] = {slots_[slot].rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width_ * 4, 0, 0, 0};
    sws_scale(c.sws, f->data, f->linesize, 0, f->height, dst, dstStride);
    {
        std::lock_guard lock(mutex_);
        // A Seek came during the conversion, so this picture belongs to the old pass and is not
        // queued.
        if (rewind_) return true;
        slots_[slot].time = time;
        slots_[slot].index = index;
        ++queued_;
    }
    // Ready follows the queueing, so a caller that sees it can already take the first picture.
    if (status() == Status::Opening) status_.store(Status::Ready, std::memory_order_release);
    changed_.notify_all();
    return true;
}

bool VideoDecoder::DecodeLoop(Codec& c) {
    bool draining = false;
    int badPackets = 0;
    for (;;) {
        bool doSeek = false;
        double target = 0.0;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return false;
            doSeek = rewind_;
            target = seekTarget_;
        }
        if (doSeek) {
            const int64_t origin = c.startPts == AV_NOPTS_VALUE ? 0 : c.startPts;
            // Converts seconds to stream ticks (2 s at 1/1000 is origin + 2000). The backward flag
            // lands on a key picture at or before the target, since decoding cannot start between
            // key pictures.
            av_seek_frame(c.format, c.stream, origin + int64_t(target / av_q2d(c.timeBase)), AVSEEK_FLAG_BACKWARD);
            // Drops reference pictures from the old position and takes a drained decoder out of
            // its end state; without it, it would accept no more packets.
            avcodec_flush_buffers(c.codec);
            c.lastTime = -1.0;
            draining = false;
            std::lock_guard lock(mutex_);
            rewind_ = false;
            readSlot_ = 0;
            queued_ = 0;
        }
        if (!draining) {
            const int rc = av_read_frame(c.format, c.packet);
            if (rc < 0) {
                draining = true;
                // A null packet starts draining: the decoder still holds delayed pictures, which
                // the loop below collects until AVERROR_EOF.
                avcodec_send_packet(c.codec, nullptr);
            } else {
                if (c.packet->stream_index == c.stream) {
                    if (avcodec_send_packet(c.codec, c.packet) < 0) ++badPackets;
                }
                av_packet_unref(c.packet);
            }
        }
        // One packet can yield no picture or several, so everything available is taken before the
        // next is sent.
        for (;;) {
            const int rc = avcodec_receive_frame(c.codec, c.frame);
            if (rc == AVERROR(EAGAIN)) break;
            if (rc == AVERROR_EOF) {
                if (status() == Status::Opening) {
                    Fail(badPackets > 0 ? "corrupt video data" : "no pictures in the video stream");
                    return false;
                }
                {
                    std::unique_lock lock(mutex_);
                    ended_ = true;
                    // Where the last picture stops showing: one at 9.96 lasting 0.04 gives 10.0.
                    endTime_ = c.lastTime < 0.0 ? 0.0 : c.lastTime + c.lastDuration;
                }
                changed_.notify_all();
                // Wait for a rewind or the end of the player.
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || rewind_; });
                if (stop_) return false;
                // Only a rewind gets here; the outer loop then seeks and clears `draining`, so
                // reading resumes.
                break;
            }
            if (rc < 0) {
                ++badPackets;
                break;
            }
            const bool keepGoing = Emit(c, c.frame);
            av_frame_unref(c.frame);
            if (!keepGoing) return false;
            if (status() == Status::Failed) return false;
        }
        // A stream of garbage that never yields a picture: give up instead of spinning
        // through the whole file.
        if (status() == Status::Opening && badPackets > 64) {
            Fail("corrupt video data");
            return false;
        }
    }
}

} // namespace gf
