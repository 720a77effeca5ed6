/*
 * Drives a VideoDecoder from the audio clock and copies its pictures into a texture. Each player
 * registers itself in players_, and StepAll, called once per frame, moves each one along: Step
 * notices the end of preparation, takes the due picture and handles the end of the pass. While
 * playing, the position is not stored but derived as Clock() minus startClock_; in the prepared
 * and paused states it is heldTime_. decoder_ exists exactly while the state is not Idle, which is
 * why the other states use it without a check.
 */
#include "platform/media/VideoPlayer.h"

#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Texture.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/VideoClip.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace gf {
namespace {

constexpr double kEndEpsilon = 1e-4;  // seconds
// Headless waits for the decoder this long at most per step before giving up on the frame.
constexpr auto kHeadlessWait = std::chrono::milliseconds(5000);

double Clock() { return AudioMixer::Instance().dspTime(); }

} // namespace

VideoPlayer::VideoPlayer() { players_.push_back(this); }

// Copies the settings only: the copy starts Idle with no decoder, texture or event handlers, and
// registers itself like any new player.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other), clip_(other.clip_), url_(other.url_), looping_(other.looping_), playOnAwake_(other.playOnAwake_) {
    players_.push_back(this);
}

VideoPlayer::~VideoPlayer() {
    auto it = std::find(players_.begin(), players_.end(), this);
    if (it == players_.end()) return;
    // Erasing during a pass would shift the later entries, and StepAll's index would skip one
    // player.
    if (stepping_ > 0) *it = nullptr;  // StepAll compacts after its pass
    else players_.erase(it);
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void VideoPlayer::SetUrl(std::string filePath) {
    Stop();
    url_ = std::move(filePath);
}

std::string VideoPlayer::SourcePath() const {
    // The path wins over the clip, so a clip set while url_ is non-empty is not played.
    if (!url_.empty()) return url_;
    return clip_ ? clip_->originalPath() : std::string();
}

bool VideoPlayer::isPrepared() const { return state_ == State::Prepared || state_ == State::Playing || state_ == State::Paused; }

double VideoPlayer::time() const {
    switch (state_) {
    case State::Playing: return std::max(0.0, Clock() - startClock_);
    case State::Paused:
    case State::Prepared: return heldTime_;
    default: return 0.0;
    }
}

double VideoPlayer::length() const {
    if (decoder_ && decoder_->status() == VideoDecoder::Status::Ready && decoder_->duration() > 0.0) return decoder_->duration();
    return endTime_;
}

// Works only from Idle. Without a source the state stays Idle, which Play uses to tell that
// nothing was started.
void VideoPlayer::Prepare() {
    if (state_ != State::Idle) return;
    const std::string path = SourcePath();
    if (path.empty()) return;
    MediaRuntime::Install();
    decoder_ = std::make_unique<VideoDecoder>(path);
    state_ = State::Preparing;
    heldTime_ = 0.0;
}

void VideoPlayer::Play() {
    switch (state_) {
    case State::Idle:
        Prepare();
        // With no source the request is not remembered, so a clip set later does not start by
        // itself.
        playRequested_ = state_ == State::Preparing;
        break;
    case State::Preparing: playRequested_ = true; break;
    case State::Prepared:
        if (finished_) {
            // Played through before: start a new pass from the first picture.
            decoder_->Seek(0.0);
            heldTime_ = 0.0;
            finished_ = false;
        }
        BeginPlayback(heldTime_);
        break;
    case State::Paused: BeginPlayback(heldTime_); break;
    case State::Playing: break;
    }
}

void VideoPlayer::SetTime(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;
    switch (state_) {
    case State::Playing:
        if (std::fabs(seconds - time()) < 1e-6) return;  // "put it at 0" right after Play
        decoder_->Seek(seconds);
        // Shifts the start so that time() yields the target: at clock 100, seeking to 5 stores 95.
        startClock_ = Clock() - seconds;
        break;
    case State::Paused:
    case State::Prepared:
        if (std::fabs(seconds - heldTime_) < 1e-6) return;
        decoder_->Seek(seconds);
        heldTime_ = seconds;
        // Otherwise Play would treat the player as played through and rewind to 0 instead of
        // starting at `seconds`.
        finished_ = false;
        break;
    default: break;  // nothing to seek yet
    }
}

void VideoPlayer::Pause() {
    if (state_ == State::Playing) {
        // Read before the state changes, because time() returns heldTime_ once Paused.
        heldTime_ = time();
        state_ = State::Paused;
    } else if (state_ == State::Preparing) {
        // Cancels only the pending start; preparation itself goes on.
        playRequested_ = false;
    }
}

void VideoPlayer::Stop() {
    // Destroying the decoder joins its worker, so this can wait briefly for a decode step in
    // progress.
    decoder_.reset();
    state_ = State::Idle;
    finished_ = false;
    playRequested_ = false;
    heldTime_ = 0.0;
    frame_ = -1;
}

void VideoPlayer::BeginPlayback(double fromTime) {
    startClock_ = Clock() - fromTime;
    state_ = State::Playing;
    playRequested_ = false;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake_) Play();
}

// Stops rather than pauses, so the position is lost: enabling again with playOnAwake_ starts from
// the beginning.
void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

void VideoPlayer::FinishPreparing() {
    width_ = decoder_->width();
    height_ = decoder_->height();
    // A texture of the same size is reused, so widgets holding it keep showing this player.
    if (!texture_ || texture_->width() != width_ || texture_->height() != height_)
        texture_ = Texture::Create(width_, height_, clip_ ? clip_->name() : url_);
    if (decoder_->TakeFrame(0.0, true, picture_)) {
        texture_->Update(picture_.rgba);
        frame_ = picture_.index;
    }
    state_ = State::Prepared;
    heldTime_ = 0.0;
    // Playback counts from now, not from the Play call, so time spent preparing skips no pictures.
    if (playRequested_) BeginPlayback(0.0);
}

void VideoPlayer::Step() {
    if (!decoder_) return;
    const bool headless = Application::isHeadless();
    if (state_ == State::Preparing) {
        // If this times out the status is still Opening, and the next step waits again.
        if (headless) decoder_->WaitUntilSettled(kHeadlessWait);
        switch (decoder_->status()) {
        case VideoDecoder::Status::Opening: return;
        case VideoDecoder::Status::Failed: {
            // Fetched before Stop, which destroys the decoder holding it.
            const std::string reason = decoder_->error();
            Log::Warning("VideoPlayer: cannot play '" + SourcePath() + "': " + reason);
            Stop();
            errorReceived.Invoke(*this, reason);
            return;
        }
        case VideoDecoder::Status::Ready:
            FinishPreparing();
            prepareCompleted.Invoke(*this);
            return;  // a handler may have stopped or restarted us
        }
    }
    if (state_ != State::Playing) return;
    if (decoder_->status() == VideoDecoder::Status::Failed) {
        Log::Warning("VideoPlayer: playback of '" + SourcePath() + "' failed: " + decoder_->error());
        const std::string reason = decoder_->error();
        Stop();
        errorReceived.Invoke(*this, reason);
        return;
    }
    // Read once, so the picture and the end test below use the same moment.
    const double t = time();
    if (decoder_->TakeFrame(t, headless, picture_, kHeadlessWait)) {
        texture_->Update(picture_.rgba);
        frame_ = picture_.index;
    }
    if (!decoder_->reachedEnd()) return;
    const double end = decoder_->endTime();
    // The last picture has been taken but must stay for its own duration: taken at 9.96 with an
    // end of 10.0, it holds until then.
    if (t + kEndEpsilon < end) return;
    endTime_ = end;
    if (looping_) {
        decoder_->Seek(0.0);
        // If the end at 10.0 is noticed at 10.02, time() continues at 0.02, so loops do not drift
        // from the sound.
        startClock_ += end;  // keep the phase: the next pass started exactly at `end`
    } else {
        heldTime_ = end;
        finished_ = true;
        state_ = State::Prepared;
    }
    // Fired last, with the new state complete, since a handler may stop or restart the player.
    loopPointReached.Invoke(*this);
}

void VideoPlayer::StepAll() {
    ++stepping_;
    // Indexes and rereads the size because handlers may create players, which can reallocate the
    // vector; those are stepped in this same pass.
    for (size_t i = 0; i < players_.size(); ++i)
        if (VideoPlayer* p = players_[i]) p->Step();
    // Only the outermost pass removes the nulled entries, as an enclosing one still relies on its
    // index.
    if (--stepping_ == 0) std::erase(players_, nullptr);
}

} // namespace gf
