#pragma once
// AudioSettings: the audio facts game code asks for, by their usual names.
//
//   songSource->PlayScheduled(AudioSettings::dspTime() + introLength * share);

#include "platform/media/AudioMixer.h"

namespace gf {

class AudioSettings {
public:
    // The audio clock, seconds: frames mixed / 48000. Advances in mixing-block steps (so two
    // frames may read the same value), ignores the time scale and stands still while audio is
    // globally paused or the application is suspended. Game thread.
    static double dspTime() { return AudioMixer::Instance().dspTime(); }
    // Frames per second of the output and of every clip.
    static constexpr int outputSampleRate = AudioMixer::kSampleRate;
};

} // namespace gf
