// The worker-thread video decoder on the committed test video: 2 s, 64 x 64, 10 pictures a
// second, picture i a flat grey of 20 + 10 i (made by tools/media/MakeTestVideo.cpp).

#include "MediaFixtures.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace gf {
namespace {

using namespace std::chrono_literals;

const std::string kVideo = std::string(GF_SOURCE_DIR) + "/assets/Test/grey_ramp.webm";

// Red byte of the centre pixel of a 64-pixel-wide RGBA picture. An empty picture gives -1, which
// is outside the tolerance of 3 around even the darkest grey, 20.
int GreyOf(const VideoDecoder::Picture& p) { return p.rgba.empty() ? -1 : p.rgba[(32 * 64 + 32) * 4]; }
// Neighbouring pictures differ by 10, so a tolerance of 3 absorbs coding loss without mistaking
// one for the next. Picture 19 is 210.
int ExpectedGrey(int picture) { return 20 + 10 * picture; }

// Uses GF_TEST_TMP when it is set and not empty, otherwise the build directory. The folder is
// created on demand, so the returned path can be written at once.
std::string Scratch(const std::string& name) {
    const char* env = std::getenv("GF_TEST_TMP");
    std::filesystem::path dir = env && *env ? env : std::string(GF_BUILD_DIR) + "/test-tmp";
    dir /= "VideoDecoderTest";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A file that cannot be opened gives an empty vector, which the caller's size check catches.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(VideoDecoder, OpensTheTestVideoWithItsSizeAndRate) {
    VideoDecoder d(kVideo);
    // Settled means ready or failed, so the status needs its own check; its message then shows the
    // decoder's error.
    ASSERT_TRUE(d.WaitUntilSettled(5s));
    ASSERT_EQ(d.status(), VideoDecoder::Status::Ready) << d.error();
    EXPECT_EQ(d.width(), 64);
    EXPECT_EQ(d.height(), 64);
    EXPECT_NEAR(d.frameDuration(), 0.1, 1e-6);
}

TEST(VideoDecoder, EveryPictureComesAtItsTimeWithItsGrey) {
    VideoDecoder d(kVideo);
    ASSERT_TRUE(d.WaitUntilSettled(5s));
    VideoDecoder::Picture p;
    for (int i = 0; i < 20; ++i) {
        // The middle of the picture's 0.1 s slot, so rounding cannot tip the request into a
        // neighbouring one.
        const double t = 0.1 * i + 0.05;
        ASSERT_TRUE(d.TakeFrame(t, true, p)) << i;
        EXPECT_EQ(p.index, i);
        EXPECT_NEAR(p.time, 0.1 * i, 1e-3);
        ASSERT_NEAR(GreyOf(p), ExpectedGrey(i), 3) << "picture " << i;
        EXPECT_FALSE(d.TakeFrame(t, true, p)) << "nothing new at the same time";
    }
    // Taking picture 19 is enough to reach the end. The end time is that picture's start plus its
    // duration, 1.9 + 0.1.
    EXPECT_TRUE(d.reachedEnd());
    EXPECT_NEAR(d.endTime(), 2.0, 1e-3);
    EXPECT_EQ(d.droppedFrames(), 0);
}

TEST(VideoDecoder, FallingBehindDropsPicturesInsteadOfSlowingDown) {
    VideoDecoder d(kVideo);
    ASSERT_TRUE(d.WaitUntilSettled(5s));
    VideoDecoder::Picture p;
    // Picture 0 is taken first so that the drop count has a known start: going from 0 to 12 skips
    // 12 - 0 - 1 = 11.
    ASSERT_TRUE(d.TakeFrame(0.0, true, p));
    ASSERT_TRUE(d.TakeFrame(1.25, true, p));  // a long stall: pictures 1..11 were never shown
    EXPECT_EQ(p.index, 12);
    EXPECT_NEAR(GreyOf(p), ExpectedGrey(12), 3);
    EXPECT_EQ(d.droppedFrames(), 11);
}

TEST(VideoDecoder, SeekRestartsAtThePictureOfThatTime) {
    VideoDecoder d(kVideo);
    ASSERT_TRUE(d.WaitUntilSettled(5s));
    VideoDecoder::Picture p;
    // A time far past the 2 s runs the decoder to its end, so the seek below has to clear the end
    // flag and start decoding again.
    ASSERT_TRUE(d.TakeFrame(5.0, true, p));
    EXPECT_TRUE(d.reachedEnd());
    d.Seek(1.25);  // between key pictures 10 and 20: decodes from 10, shows 12
    EXPECT_FALSE(d.reachedEnd());
    ASSERT_TRUE(d.TakeFrame(1.25, true, p));
    EXPECT_EQ(p.index, 12);
    EXPECT_NEAR(GreyOf(p), ExpectedGrey(12), 3);
    d.Seek(0.0);
    EXPECT_FALSE(d.reachedEnd());
    ASSERT_TRUE(d.TakeFrame(0.0, true, p));
    EXPECT_EQ(p.index, 0);
    EXPECT_NEAR(GreyOf(p), ExpectedGrey(0), 3);
    // Ordinary forward playback has to work after a seek too: 0.35 falls in the slot of picture 3,
    // from 0.3 to 0.4.
    ASSERT_TRUE(d.TakeFrame(0.35, true, p));
    EXPECT_NEAR(GreyOf(p), ExpectedGrey(3), 3);
}

TEST(VideoDecoder, BrokenFilesFailWithAReason) {
    const auto good = ReadAll(kVideo);
    // Guards the fixed offsets 60 and 120 used below.
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> garbage(good.size());
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 60);
    std::vector<uint8_t> scrambled = good;
    // The first 120 bytes stay intact so that the damage is met later than in the garbage file.
    // The formula changes every byte value it is applied to; 0 becomes 3, for instance.
    for (size_t i = 120; i < scrambled.size(); ++i) scrambled[i] = uint8_t(scrambled[i] * 57 + 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"garbage.webm", garbage}, Case{"header_only.webm", headerOnly},
                          Case{"scrambled.webm", scrambled}}) {
        const std::string path = Scratch(c.name);
        mediatest::WriteFile(path, c.bytes);
        VideoDecoder d(path);
        ASSERT_TRUE(d.WaitUntilSettled(5s)) << c.name;
        // A scrambled body may still yield a picture or two; what matters is that nothing
        // hangs and a failure says why.
        if (d.status() == VideoDecoder::Status::Failed) {
            EXPECT_FALSE(d.error().empty()) << c.name;
        } else {
            VideoDecoder::Picture p;
            // The result is ignored on purpose, as a picture may or may not come out. Asking for
            // 10 s, well past the video's length, pushes the decoder to its end or to a failure.
            d.TakeFrame(10.0, true, p);
            EXPECT_TRUE(d.reachedEnd() || d.status() == VideoDecoder::Status::Failed) << c.name;
        }
    }
    // No case above writes this name, so opening the file itself has to fail.
    VideoDecoder missing(Scratch("does_not_exist.webm"));
    ASSERT_TRUE(missing.WaitUntilSettled(5s));
    EXPECT_EQ(missing.status(), VideoDecoder::Status::Failed);
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos);
}

TEST(VideoDecoder, DestroyingMidStreamStopsTheWorker) {
    for (int i = 0; i < 20; ++i) {
        VideoDecoder d(kVideo);
        // Odd rounds destroy a settled decoder; even rounds destroy one straight after
        // construction, when the worker may still be opening the file.
        if (i % 2) d.WaitUntilSettled(5s);
    }  // each destructor joins; a hang here would time the test out
}

} // namespace
} // namespace gf
