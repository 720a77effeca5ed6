#pragma once
// VideoPlayer: plays a VideoClip (or a file path) into a Texture for an image widget.
//
// States: idle -> preparing (worker thread opens the file and decodes the first picture) ->
// prepared (size known, first picture on the texture) -> playing <-> paused -> at the end:
// prepared again (or playing on from the start when looping). Once per frame, before the
// scene's Update, the runtime looks at every player: it notices the end of preparation,
// puts the newest due picture on the texture (once per new picture; late pictures are
// dropped, playback never slows down) and notices the end.
//
// Clock: playback follows the audio clock (AudioMixer::dspTime), so a movie stays in step
// with a sound track started at the same moment, freezes while audio is globally paused and
// ignores the game's time scale. Headless runs follow the same clock (there the game clock
// drives it) and wait for the decoder each frame, so a given frame always shows the same
// picture.
//
// Contract:
// - Prepare is asynchronous; isPrepared turns true and prepareCompleted fires in the frame
//   it is noticed. Play on an unprepared player prepares first and starts once prepared;
//   isPlaying stays false until then.
// - loopPointReached fires once each time playback reaches the end (every pass when
//   looping); without looping the player stops there (isPlaying false, picture kept) and
//   a later Play starts again from the beginning.
// - A file that cannot be opened or decoded logs one warning, fires errorReceived and shows
//   nothing; a clip that Resources could not find already logged its own line.
// - Stop releases the decoder (isPrepared false, time 0) but keeps the last picture on the
//   texture, so an image still showing it does not flash.
// - Events are fired from the frame step; handlers may call any member, including Stop.
// Game thread only.

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/media/VideoDecoder.h"

#include <memory>
#include <string>
#include <vector>

namespace gf {

class Texture;
class VideoClip;

class VideoPlayer : public Component {
public:
    VideoPlayer();
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    // Changing the source stops playback.
    const std::shared_ptr<VideoClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<VideoClip> clip);
    // A file path played instead of the clip when set.
    const std::string& url() const { return url_; }
    void SetUrl(std::string filePath);
    bool isLooping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }
    // Off by default, like AudioSource: scenes start their movies explicitly.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    void Prepare();
    void Play();
    void Pause();
    void Stop();

    bool isPrepared() const;
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds since the start of the current pass. Setting it seeks a prepared player (the
    // picture changes with the next played frame); before preparation it is ignored.
    double time() const;
    void SetTime(double seconds);
    // Seconds: what the file declares, else (once played through) where it ended; 0 unknown.
    double length() const;
    // Picture size in pixels, 0 until prepared.
    int width() const { return width_; }
    int height() const { return height_; }
    // Decode index of the picture on the texture; -1 before the first.
    int64_t frame() const { return frame_; }
    // Pictures skipped because they were due before they could be shown.
    int64_t droppedFrames() const { return decoder_ ? decoder_->droppedFrames() : 0; }
    // The picture, RGBA, width x height; null until the first preparation finished.
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The runtime's frame step over every live player.
    static void StepAll();

private:
    enum class State : uint8_t { Idle, Preparing, Prepared, Playing, Paused };

    std::string SourcePath() const;
    void BeginPlayback(double fromTime);
    void Step();
    void FinishPreparing();

    std::shared_ptr<VideoClip> clip_;
    std::string url_;
    bool looping_ = false;
    bool playOnAwake_ = false;

    State state_ = State::Idle;
    bool playRequested_ = false;  // Play while preparing: start when prepared
    double startClock_ = 0.0;     // dspTime at which time() was 0 (Playing)
    double heldTime_ = 0.0;       // time() while Paused or Prepared
    bool finished_ = false;       // Prepared because the last pass reached the end
    double endTime_ = 0.0;        // where the last pass ended; 0 until one did
    int width_ = 0;
    int height_ = 0;
    int64_t frame_ = -1;
    std::unique_ptr<VideoDecoder> decoder_;
    VideoDecoder::Picture picture_;
    std::shared_ptr<Texture> texture_;

    static inline std::vector<VideoPlayer*> players_;
    static inline int stepping_ = 0;
};

} // namespace gf
