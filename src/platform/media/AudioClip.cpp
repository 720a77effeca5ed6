/*
 * Turns Ogg or WAV bytes into a float clip at one fixed rate. LoadFromFile wraps ReadFile, which
 * reads the bytes and passes them to Decode, and Decode hands the samples to FromPcm for
 * resampling. A failure at these stages comes back as a null clip, with the reason passed up as
 * text until LoadFromFile logs it.
 */
#include "platform/media/AudioClip.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/media/OggDecoder.h"
#include "platform/media/Resampler.h"
#include "platform/media/WavDecoder.h"

#include <filesystem>

namespace gf {

// channels_ must be declared before frames_, which divides by it, and frames_ before data_, whose
// initialiser moves samples away.
AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1), frames_(int64_t(samples.size()) / channels_),
      data_(std::move(samples)) {
    // Drops an incomplete last frame: 7 stereo samples give 3 frames and keep 6.
    data_.resize(size_t(frames_) * size_t(channels_));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, PcmBuffer pcm) {
    if (pcm.channels != 1 && pcm.channels != 2) return nullptr;
    PcmBuffer converted = Resampler::Convert(std::move(pcm), kFrequency);
    return std::make_shared<AudioClip>(std::move(name), converted.channels, std::move(converted.samples));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const uint8_t> bytes, std::string* error) {
    std::optional<PcmBuffer> pcm;
    if (OggDecoder::LooksLikeOgg(bytes))
        pcm = OggDecoder::Decode(bytes, error);
    else if (WavDecoder::LooksLikeWav(bytes))
        pcm = WavDecoder::Decode(bytes, error);
    else if (error)
        *error = "neither an Ogg nor a RIFF/WAVE file";
    if (!pcm) return nullptr;
    auto clip = FromPcm(std::move(name), std::move(*pcm));
    if (!clip && error) *error = "bad channel layout";
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::ReadFile(const std::string& path, std::string& warning) {
    const std::optional<std::string> bytes = Files::Read(path, kMaxFileBytes);
    if (!bytes) {
        warning = "AudioClip: cannot read '" + path + "' (missing, unreadable or over 256 MB)";
        return nullptr;
    }
    std::string error;
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // The clip is named after the file without folder or extension. view borrows from bytes, which
    // must outlive this call.
    auto clip = Decode(std::filesystem::path(path).stem().string(), view, &error);
    if (!clip) warning = "AudioClip: cannot decode '" + path + "': " + error;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path) {
    std::string warning;
    auto clip = ReadFile(path, warning);
    if (!clip) Log::Warning(warning);
    return clip;
}

} // namespace gf
