/*
 * Makes a clip from a path after checking only that something other than a directory exists there;
 * no video data is read, so a broken file still yields a clip.
 */
#include "platform/media/VideoClip.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <filesystem>

namespace gf {

VideoClip::VideoClip(std::string filePath)
    : path_(std::move(filePath)), name_(std::filesystem::path(path_).stem().string()) {}

std::shared_ptr<VideoClip> VideoClip::LoadFromFile(const std::string& filePath) {
    if (!Files::Exists(filePath) || Files::IsDirectory(filePath)) {
        Log::Warning("VideoClip: cannot read '" + filePath + "'");
        return nullptr;
    }
    return std::make_shared<VideoClip>(filePath);
}

} // namespace gf
