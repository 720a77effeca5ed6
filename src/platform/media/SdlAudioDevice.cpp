#include "platform/media/SdlAudioDevice.h"

#include "platform/Log.h"
#include "platform/media/AudioMixer.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace gf {
namespace {

enum class OpenResult : uint8_t { Pending, Opened, Failed };

struct DeviceState {
    SdlAudioDevice::State state = SdlAudioDevice::State::Closed;
    // An SDL thread rather than std::thread: SDL frees its per-thread error text only for
    // threads it made, and the opener sets that text whenever the open fails.
    SDL_Thread* opener = nullptr;
    std::atomic<OpenResult> result{OpenResult::Pending};
    SDL_AudioDeviceID device = 0;  // written by the opener before result turns Opened
    std::string failure;           // written by the opener before result turns Failed
};

DeviceState& Device() {
    static DeviceState* d = new DeviceState();  // outlives static teardown, like the mixer
    return *d;
}

void Callback(void*, Uint8* stream, int len) {
    AudioMixer::Instance().Mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * AudioMixer::kChannels));
}

void JoinOpener(DeviceState& d) {
    if (!d.opener) return;
    SDL_WaitThread(d.opener, nullptr);
    d.opener = nullptr;
}

int OpenOnHelper(void* arg) {
    auto* d = static_cast<DeviceState*>(arg);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        d->failure = SDL_GetError();
        d->result.store(OpenResult::Failed, std::memory_order_release);
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = SdlAudioDevice::kBlockFrames;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the hardware format behind the callback.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        d->failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d->result.store(OpenResult::Failed, std::memory_order_release);
        return 0;
    }
    d->device = id;  // opened paused: the callback does not run until Poll starts it
    d->result.store(OpenResult::Opened, std::memory_order_release);
    return 0;
}

} // namespace

void SdlAudioDevice::OpenAsync() {
    DeviceState& d = Device();
    if (d.state != State::Closed) return;
    d.state = State::Opening;
    d.result.store(OpenResult::Pending, std::memory_order_relaxed);
    d.opener = SDL_CreateThread(OpenOnHelper, "gf-audio-open", &d);
    if (!d.opener) {
        d.state = State::Failed;
        Log::Warning(std::string("Audio: cannot start the device opener (") + SDL_GetError() + "); the game runs silent");
    }
}

void SdlAudioDevice::Poll() {
    DeviceState& d = Device();
    if (d.state != State::Opening) return;
    const OpenResult r = d.result.load(std::memory_order_acquire);
    if (r == OpenResult::Pending) return;
    JoinOpener(d);
    if (r == OpenResult::Failed) {
        d.state = State::Failed;
        Log::Warning("Audio: no output device (" + d.failure + "); the game runs silent");
        return;
    }
    // The game thread stops mixing before the callback starts, so the two never overlap.
    AudioMixer::Instance().SetDrive(AudioDrive::Device);
    SDL_PauseAudioDevice(d.device, 0);
    d.state = State::Open;
    Log::Info("Audio: output device open, 48000 Hz stereo");
}

void SdlAudioDevice::Close() {
    DeviceState& d = Device();
    JoinOpener(d);
    if (d.state == State::Opening && d.result.load(std::memory_order_acquire) == OpenResult::Opened) d.state = State::Open;
    if (d.state == State::Open) {
        SDL_CloseAudioDevice(d.device);  // returns once the callback has finished for good
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.device = 0;
        AudioMixer::Instance().SetDrive(AudioDrive::GameClock);
    }
    d.state = State::Closed;
}

SdlAudioDevice::State SdlAudioDevice::state() { return Device().state; }

} // namespace gf
