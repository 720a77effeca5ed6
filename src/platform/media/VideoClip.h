#pragma once
// VideoClip: a video file asset ("Video/intro" -> Video/intro.webm or .mp4).
//
// Only the path is kept: each VideoPlayer that plays the clip opens and decodes the file
// itself, on its own worker thread, so loading a clip costs nothing and never blocks.

#include <memory>
#include <string>

namespace gf {

class VideoClip {
public:
    explicit VideoClip(std::string filePath);

    // The file the clip plays.
    const std::string& originalPath() const { return path_; }
    // File name without folder and extension.
    const std::string& name() const { return name_; }

    // The Resources loader: refuses (one warning) a file that does not exist.
    static std::shared_ptr<VideoClip> LoadFromFile(const std::string& filePath);

private:
    std::string path_;
    std::string name_;
};

} // namespace gf
