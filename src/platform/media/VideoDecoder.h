#pragma once
// VideoDecoder: decodes one video file to RGBA pictures on a worker thread (FFmpeg's
// libavformat, libavcodec and libswscale).
//
// The worker opens the file, decodes ahead into a small ring of kSlots pictures and waits
// while the ring is full. The game thread takes pictures by presentation time once per frame
// (TakeFrame): every picture due by then is consumed and only the newest is kept, so a game
// that falls behind drops pictures instead of slowing the video down. The worker also skips
// the colour conversion of pictures that are already late by the clock it was last told.
//
// Pictures are exchanged by swapping buffers of the same size, so steady playback allocates
// nothing on either thread. Audio streams in the file are ignored (our movies carry their
// sound as separate clips, one per language).
//
// Threads: every public member is for the game thread; the destructor stops and joins the
// worker (it never waits for more than one packet's decode).

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gf {

class VideoDecoder {
public:
    static constexpr int kSlots = 4;
    static constexpr int kMaxSide = 4096;  // larger videos are refused

    enum class Status : uint8_t {
        Opening,  // the worker is opening the file and decoding the first picture
        Ready,    // size known, the first picture decoded
        Failed,   // error() says why; nothing will be decoded
    };

    // One decoded picture. `rgba` is width * height * 4 bytes, top row first.
    struct Picture {
        std::vector<uint8_t> rgba;
        double time = 0.0;   // presentation time, seconds from the first picture
        int64_t index = -1;  // picture number: time / frameDuration, rounded
    };

    explicit VideoDecoder(std::string path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    Status status() const { return status_.load(std::memory_order_acquire); }
    std::string error() const;
    // Valid once Ready.
    int width() const { return width_; }
    int height() const { return height_; }
    // Seconds per picture (from the stream's frame rate; 1/30 when unknown).
    double frameDuration() const { return frameDuration_; }
    // Length the container declares, seconds; 0 when it declares none.
    double duration() const { return duration_; }

    // Blocks until the status is no longer Opening or `timeout` passed; true when settled.
    bool WaitUntilSettled(std::chrono::milliseconds timeout);

    // Takes every picture due at `time` (seconds) and swaps the newest into `out` (whose
    // buffer must be width * height * 4 bytes, or empty, in which case it is sized once).
    // Returns false when no new picture is due. With `wait`, blocks (bounded by `timeout`)
    // until the decoder has got past `time` or reached the end, so the picture shown for a
    // given time is always the same: headless runs use this, their clock is not real time.
    bool TakeFrame(double time, bool wait, Picture& out,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // True once the stream ended and every picture has been taken.
    bool reachedEnd() const;
    // End of the last picture: its time plus its duration. Valid when reachedEnd().
    double endTime() const;

    // Restarts decoding at `seconds` (0: the first picture, for looping and replay): the
    // worker seeks to the key picture before it and skips what lies before `seconds`.
    void Seek(double seconds);

    // Pictures skipped because they were late (by the worker or by TakeFrame).
    int64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Codec;  // FFmpeg state, worker thread only

    void Run();
    bool Open(Codec& c);
    // Returns false when asked to stop.
    bool DecodeLoop(Codec& c);
    bool Emit(Codec& c, const void* frame);
    void Fail(std::string reason);

    const std::string path_;
    std::atomic<Status> status_{Status::Opening};
    int width_ = 0;
    int height_ = 0;
    double frameDuration_ = 1.0 / 30.0;
    double duration_ = 0.0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;  // both directions: slots filled, slots freed, requests
    std::array<Picture, kSlots> slots_;
    int readSlot_ = 0;
    int queued_ = 0;
    bool ended_ = false;       // the worker decoded the last picture
    double endTime_ = 0.0;
    bool stop_ = false;
    bool rewind_ = false;      // a Seek waits for the worker
    double seekTarget_ = 0.0;
    std::string error_;
    std::atomic<double> clockHint_{0.0};
    std::atomic<int64_t> dropped_{0};
    std::thread worker_;
};

} // namespace gf
