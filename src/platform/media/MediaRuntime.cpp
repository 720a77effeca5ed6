#include "platform/media/MediaRuntime.h"

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/SdlAudioDevice.h"
#include "platform/media/VideoClip.h"
#include "platform/media/VideoPlayer.h"

#include <filesystem>

namespace gf {
namespace {

// The frame's unscaled interval. A fixed-step backend's own double step is used rather than
// the float clock, so headless audio stays on exactly 800 frames per 1/60 s frame however
// long the run.
double FrameSeconds() {
    const Backend* backend = Engine::backend();
    const double fixed = backend ? backend->fixedStepSeconds() : 0.0;
    return fixed > 0.0 ? fixed : double(Time::unscaledDeltaTime());
}

// A clip file that exists but cannot be decoded loads as an empty clip (silent, length 0)
// after AudioClip's one warning line: callers keep working, and the cache keeps the file
// from being decoded (and reported) again. Decoding may run ahead on the loader thread, so the
// warning travels with the result and is logged when the main thread takes it.
struct DecodedClip {
    std::shared_ptr<AudioClip> clip;
    std::string warning;
};

DecodedClip DecodeClipFile(const std::string& file) {
    DecodedClip out;
    out.clip = AudioClip::ReadFile(file, out.warning);
    return out;
}

std::shared_ptr<AudioClip> FinishClip(DecodedClip&& decoded, const std::string& file) {
    if (decoded.clip) return std::move(decoded.clip);
    Log::Warning(decoded.warning);
    return std::make_shared<AudioClip>(std::filesystem::path(file).stem().string(), 1, std::vector<float>());
}

void FrameStep() {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetSuspended(Application::isPaused());
    SdlAudioDevice::Poll();
    mixer.AdvanceGameClock(FrameSeconds());
    mixer.Update();
    AudioListener::CheckCount();
    VideoPlayer::StepAll();
}

} // namespace

void MediaRuntime::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Resources::RegisterBackgroundLoader<AudioClip, DecodedClip>({".ogg", ".wav"}, DecodeClipFile, FinishClip);
    Resources::RegisterLoader<VideoClip>({".webm", ".mp4"}, [](const std::string& file) { return VideoClip::LoadFromFile(file); });
    Engine::AddResetHook([] {
        AudioMixer::Instance().Reset();
        AudioListener::Reset();
    });
    // Early in the phase: game services hooked at the default order see the new audio clock.
    Engine::AddFrameHook(FramePhase::EarlyUpdate, FrameStep, -100);
}

void MediaRuntime::OpenAudioDevice() {
    Install();
    if (!Application::isHeadless()) SdlAudioDevice::OpenAsync();
}

void MediaRuntime::Shutdown() { SdlAudioDevice::Close(); }

} // namespace gf
