// Decoding ahead of need: the loader thread's jobs, clips prefetched through Resources and atlases
// prefetched through the sprite registry. The worker is held on a latch the test opens, so "not
// ready yet" is a state the test controls rather than a race it hopes to win.

#include "platform/render/RenderTestUtil.h"
#include "platform/media/MediaFixtures.h"
#include "support/EngineTest.h"

#include "platform/Atlas.h"
#include "platform/BackgroundLoader.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/SpriteRegistry.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"

#include <filesystem>
#include <future>
#include <vector>

namespace gf {
namespace {

// Keeps the loader thread busy until Open(): jobs submitted meanwhile stay not ready.
class WorkerLatch {
public:
    WorkerLatch() {
        // A shared_future can be copied into the job, so the job waits on its own handle and never
        // touches the latch object.
        std::shared_future<void> opened = promise_.get_future().share();
        BackgroundLoader::Submit([opened] { opened.wait(); });
    }
    // Frees the worker however the scope is left, including the early return of a failed ASSERT.
    ~WorkerLatch() { Open(); }
    void Open() {
        // Setting a promise twice throws. The guard lets the destructor run after an explicit
        // Open.
        if (open_) return;
        open_ = true;
        promise_.set_value();
    }

private:
    std::promise<void> promise_;
    bool open_ = false;
};

TEST(BackgroundLoader, JobsRunInOrderAndAreReadyOnlyOnceTheirWorkEnded) {
    std::vector<int> order;
    // Declared outside the latch's scope so that the handles can still be asked after it has
    // closed.
    BackgroundJob first, second;
    {
        WorkerLatch latch;
        first = BackgroundLoader::Submit([&order] { order.push_back(1); });
        second = BackgroundLoader::Submit([&order] { order.push_back(2); });
        EXPECT_FALSE(first.IsReady());
        EXPECT_FALSE(second.IsReady());
        // A limit of zero makes this a poll: it reports that work is pending without waiting for
        // it.
        EXPECT_FALSE(BackgroundLoader::WaitIdleFor(0.0));
        // Three, because the latch's own waiting job counts along with the two submitted here.
        EXPECT_EQ(BackgroundLoader::pendingCount(), 3u);
        latch.Open();
        // Waiting for the second job is enough for both, since jobs run in the order submitted.
        // The vector is read only after this, when the worker has finished writing to it.
        second.Wait();
    }
    EXPECT_TRUE(first.IsReady());
    EXPECT_TRUE(second.IsReady());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(BackgroundLoader::WaitIdleFor(0.0));
    EXPECT_FALSE(BackgroundJob{}.IsReady());  // an empty handle is never ready and never blocks
    BackgroundJob{}.Wait();
}

class BackgroundLoadingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();  // the clip loader
        root = dataDir() + "/assets";
        std::filesystem::create_directories(root + "/Audio");
        std::filesystem::create_directories(root + "/Atlases");
        // Resources and the sprite registry both find their files below this root, so the tests
        // see only what they wrote themselves.
        Resources::SetRootsForTests({root});
    }
    void TearDown() override {
        Resources::SetRootsForTests({});
        EngineTest::TearDown();
    }
    // ASSERT returns from this helper only. A failed write marks the test as failed, but the
    // calling test goes on.
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(Files::WriteAtomic(root + "/" + path, std::string(bytes.begin(), bytes.end())));
    }
    // Writes a sheet and its description with two sprites and a one-frame clip. The prefix goes in
    // front of each name, which is what lets a prefetch by prefix tell one atlas from another. The
    // rectangles reach x = 10 and y = 12, so a sheet must be at least that large.
    void WriteAtlas(const std::string& name, const Image& sheet, const std::string& spritePrefix) {
        ASSERT_TRUE(sheet.SavePng(root + "/Atlases/" + name + ".png"));
        ASSERT_TRUE(Files::WriteAtomic(root + "/Atlases/" + name + ".json",
                                       R"({"texture": ")" + name + R"(.png", "unitsPerPixel": 2,
            "sprites": [{"name": ")" + spritePrefix + R"(Block", "x": 2, "y": 1, "w": 8, "h": 4, "pivot": [0.5, 0]},
                        {"name": ")" + spritePrefix + R"(Idle_0", "x": 0, "y": 8, "w": 4, "h": 4}],
            "clips": [{"name": ")" + spritePrefix + R"(Idle", "fps": 6, "frames": [")" + spritePrefix + R"(Idle_0"]}]})"));
    }
    // Makes each pixel differ from its neighbours, so a shifted or swapped sheet is noticed. The
    // column goes into the second-lowest byte and the row into the lowest, in steps of 16. Keep
    // both sides at 16 or less: 15 * 16 = 240 fits a byte, while 16 * 16 = 256 would spill into
    // the next.
    static Image Gradient(int w, int h) {
        Image image(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 16) << 8 | uint32_t(y * 16));
        return image;
    }

    std::string root;
};

TEST_F(BackgroundLoadingTest, PrefetchedClipsEqualSynchronousOnesAndLoadWaitsOnlyWhenNotReady) {
    const std::vector<float> tone = mediatest::Sine(440.0, 22050, 4000, 2);
    WriteBytes("Audio/tone.ogg", mediatest::MakeOgg(2, 22050, tone));
    // The same sound under a second name, so the reference can be decoded without touching the
    // file that is prefetched.
    WriteBytes("Audio/tone_sync.ogg", mediatest::MakeOgg(2, 22050, tone));
    WriteBytes("Audio/pcm.wav", mediatest::MakeWav(mediatest::WavLayout{}, mediatest::Sine(220.0, 44100, 3000, 1)));
    const auto reference = AudioClip::LoadFromFile(root + "/Audio/tone_sync.ogg");
    ASSERT_NE(reference, nullptr);

    std::shared_ptr<AudioClip> tone1;
    {
        WorkerLatch latch;
        Resources::Prefetch<AudioClip>("Audio/tone");
        Resources::Prefetch<AudioClip>("Audio/tone");  // already on its way: no second decode
        Resources::Prefetch<AudioClip>("Audio/missing");
        // One and not three: the repeated request joins the first, and a path with no file adds
        // nothing.
        EXPECT_EQ(Resources::pendingPrefetchCount(), 1u);
        RunFrames(3);  // the per-frame look never blocks on an unfinished decode
        EXPECT_EQ(Resources::pendingPrefetchCount(), 1u);
        // Must come before Load, which blocks this thread until the decode is done. No other
        // thread opens the latch, so the reverse order would hang.
        latch.Open();
        tone1 = Resources::Load<AudioClip>("Audio/tone");  // needed now: waits for the decode
    }
    ASSERT_NE(tone1, nullptr);
    EXPECT_EQ(Resources::pendingPrefetchCount(), 0u);
    EXPECT_EQ(tone1->name(), "tone");
    EXPECT_EQ(tone1->channels(), reference->channels());
    // Stops the test on a mismatch, because std::equal below takes its length from the first clip
    // and would read past a shorter reference.
    ASSERT_EQ(tone1->samples(), reference->samples());
    // samples() counts per channel, so the stereo clip holds samples * channels floats. The mono
    // clip further down needs no such factor.
    EXPECT_TRUE(std::equal(tone1->data(), tone1->data() + tone1->samples() * tone1->channels(), reference->data()));
    // The same pointer, so the second Load shares the clip and does not decode again.
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/tone"), tone1);

    // Finished before it is asked for: taken by the frame, kept through a teardown's unload.
    Resources::Prefetch<AudioClip>("Audio/pcm");
    ASSERT_TRUE(BackgroundLoader::WaitIdleFor(10000.0));
    // The decode has ended, but the result is handed over on the main thread, in the course of a
    // frame.
    RunFrames(1);
    Resources::UnloadUnusedAssets();
    const auto pcm = Resources::Load<AudioClip>("Audio/pcm");
    const auto pcmSync = AudioClip::LoadFromFile(root + "/Audio/pcm.wav");
    ASSERT_NE(pcm, nullptr);
    ASSERT_EQ(pcm->samples(), pcmSync->samples());
    EXPECT_TRUE(std::equal(pcm->data(), pcm->data() + pcm->samples(), pcmSync->data()));
    EXPECT_EQ(Resources::pendingPrefetchCount(), 0u);
}

TEST_F(BackgroundLoadingTest, AFailedClipDecodeLogsOnTheMainThreadOnceAndGivesTheSilentClip) {
    // Begins with the Ogg page mark and then breaks off, so the file is found and opened but
    // cannot be decoded.
    const std::vector<uint8_t> junk = {'O', 'g', 'g', 'S', 0, 2, 9, 9, 9, 9, 9, 9, 9};
    WriteBytes("Audio/broken.ogg", junk);
    WriteBytes("Audio/broken_sync.ogg", junk);
    test::LogCapture log;
    Resources::Prefetch<AudioClip>("Audio/broken");
    ASSERT_TRUE(BackgroundLoader::WaitIdleFor(10000.0));
    EXPECT_EQ(log.Count("broken"), 0);  // the loader thread never logs
    RunFrames(1);
    ASSERT_EQ(log.Count("cannot decode"), 1);
    const auto clip = Resources::Load<AudioClip>("Audio/broken");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 0);
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/broken_sync")->samples(), 0);
    // One line for each file: loading "broken" after its failed prefetch added none. The check
    // also guards the two indexed reads below.
    ASSERT_EQ(log.Count("cannot decode"), 2);
    std::string syncLine = log.lines[1];
    // 11 is the length of "broken_sync". With the name swapped, the two lines must agree in every
    // other character.
    syncLine.replace(syncLine.find("broken_sync"), 11, "broken");
    EXPECT_EQ(log.lines[0], syncLine);  // the same line a synchronous load writes
}

TEST_F(BackgroundLoadingTest, PrefetchedAtlasesMatchSynchronousOnesAndArriveWithinAFrame) {
    WriteAtlas("Ice", Gradient(16, 16), "Sprites/Environments/Ice/");
    WriteAtlas("Lava", Gradient(12, 16), "Sprites/Environments/Lava/");
    {
        WorkerLatch latch;
        SpriteRegistry::Prefetch("Sprites/Environments/Ice/");
        EXPECT_EQ(SpriteRegistry::pendingPrefetchCount(), 1u);  // only the atlas holding those names
        // Frames pass while the decode is held, and the atlas count stays at 0: a frame takes up
        // only finished work.
        RunFrames(2);
        EXPECT_EQ(SpriteRegistry::atlasCount(), 0u);
        latch.Open();
        ASSERT_TRUE(BackgroundLoader::WaitIdleFor(10000.0));
    }
    RunFrames(1);  // taken by the frame without any lookup
    EXPECT_EQ(SpriteRegistry::atlasCount(), 1u);
    EXPECT_EQ(SpriteRegistry::pendingPrefetchCount(), 0u);
    const auto block = SpriteRegistry::FindSprite("Sprites/Environments/Ice/Block");
    const auto clip = SpriteRegistry::FindClip("Sprites/Environments/Ice/Idle");
    ASSERT_NE(block, nullptr);
    ASSERT_NE(clip, nullptr);

    // Loads the same file directly, past the registry, as the reference for the prefetched atlas.
    const auto sync = Atlas::Load(root + "/Atlases/Ice.json");
    ASSERT_NE(sync, nullptr);
    const auto syncBlock = sync->FindSprite("Sprites/Environments/Ice/Block");
    EXPECT_EQ(block->rect().x, syncBlock->rect().x);
    EXPECT_EQ(block->rect().width, syncBlock->rect().width);
    EXPECT_FLOAT_EQ(block->worldWidth(), syncBlock->worldWidth());
    EXPECT_FLOAT_EQ(block->localMinY(), syncBlock->localMinY());
    EXPECT_FLOAT_EQ(block->u0(), syncBlock->u0());
    EXPECT_FLOAT_EQ(block->v1(), syncBlock->v1());
    // Sizes first, since the pixel comparison after it assumes that both sheets are equally long.
    EXPECT_EQ(block->texture()->image().pixels().size(), sync->texture()->image().pixels().size());
    EXPECT_TRUE(std::equal(block->texture()->pixels().begin(), block->texture()->pixels().end(),
                           sync->texture()->pixels().begin()));
    EXPECT_FLOAT_EQ(clip->frameRate, 6.0f);

    // A lookup while the decode is still held waits for it, then finds the sprite.
    {
        WorkerLatch latch;
        SpriteRegistry::Prefetch("Sprites/Environments/Lava/");
        // Only Lava is on its way; Ice was taken up earlier and no longer counts.
        EXPECT_EQ(SpriteRegistry::pendingPrefetchCount(), 1u);
        // Opened before the lookup for the same reason as with clips: FindSprite waits on this
        // thread.
        latch.Open();
        EXPECT_NE(SpriteRegistry::FindSprite("Sprites/Environments/Lava/Block"), nullptr);
    }
    EXPECT_EQ(SpriteRegistry::atlasCount(), 2u);
    EXPECT_EQ(SpriteRegistry::pendingPrefetchCount(), 0u);
}

TEST_F(BackgroundLoadingTest, AnAtlasWhosePngFailsToDecodeIsRefusedWithTheSynchronousLine) {
    WriteAtlas("Bad", Gradient(16, 16), "Sprites/Bad/");
    // Replaces the good sheet with a PNG signature and the start of a header. The JSON stays
    // valid, so the refusal can only come from the image.
    WriteBytes("Atlases/Bad.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    test::LogCapture syncLog;
    EXPECT_EQ(Atlas::Load(root + "/Atlases/Bad.json"), nullptr);
    // Exactly one line, which becomes the text the prefetch path has to match.
    ASSERT_EQ(syncLog.lines.size(), 1u);

    test::LogCapture log;
    SpriteRegistry::Prefetch("Sprites/Bad/");
    ASSERT_TRUE(BackgroundLoader::WaitIdleFor(10000.0));
    // The decode has already failed by now, but nothing is logged until a frame takes up the
    // result.
    EXPECT_TRUE(log.lines.empty());
    RunFrames(1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], syncLog.lines[0]);
    EXPECT_NE(log.lines[0].find("Bad.json"), std::string::npos);
    EXPECT_EQ(SpriteRegistry::FindSprite("Sprites/Bad/Block"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);  // refused once, not again on lookup
}

TEST_F(BackgroundLoadingTest, ResetWaitsForDecodesInFlightAndForgetsThem) {
    WriteBytes("Audio/tone.ogg", mediatest::MakeOgg(1, 22050, mediatest::Sine(440.0, 22050, 2000, 1)));
    WriteAtlas("Ice", Gradient(16, 16), "Sprites/Environments/Ice/");
    {
        WorkerLatch latch;
        Resources::Prefetch<AudioClip>("Audio/tone");
        SpriteRegistry::Prefetch("Sprites/Environments/Ice/");
        // Opened before Reset, because Reset waits for the queued decodes on this thread and they
        // sit behind the latch.
        latch.Open();
        Engine::Reset();
    }
    EXPECT_EQ(Resources::pendingPrefetchCount(), 0u);
    EXPECT_EQ(SpriteRegistry::pendingPrefetchCount(), 0u);
    EXPECT_TRUE(BackgroundLoader::WaitIdleFor(0.0));
    // The roots are set again after the reset so that the loads below look in the test's folder.
    Resources::SetRootsForTests({root});
    // Both assets load normally afterwards, so a forgotten prefetch does not block a later request
    // for the same name.
    EXPECT_NE(Resources::Load<AudioClip>("Audio/tone"), nullptr);
    EXPECT_NE(SpriteRegistry::FindSprite("Sprites/Environments/Ice/Block"), nullptr);
}

} // namespace
} // namespace gf
