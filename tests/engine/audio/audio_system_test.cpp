/*
 * Runs the audio system inside whole worlds and checks which sounds start, how loud they are and
 * when they end. Sounds enter through playClipAtPoint or an AudioSource, become voices in the
 * mixer and leave an entry in the recentlyPlayed record. Loudness is read by mixing a single frame
 * of a constant clip, so expected values are products of clip value, volumes and distance gain.
 * After moving an object or changing a source's volume, the tests step the world before reading
 * the mix.
 */
#include "audio_fixture.h"
#include "engine/core/log.h"

namespace engine::audio::testing {
namespace {

// The world must be declared before the audio reference: members are initialised in declaration
// order, and the reference binds to a system the world creates.
class AudioWorld : public ::testing::Test {
protected:
    AudioWorld() : audio(world.addSystem<AudioSystem>()) {}
    GameObject& addCamera(Vec3 position) {
        GameObject& camera = world.createObject("Main Camera");
        camera.setTag("MainCamera");
        camera.transform().setPosition(position);
        return camera;
    }
    // The value one voice of a constant clip contributes to the mix right now.
    float mixedLevel() {
        // One stereo frame is enough for a constant clip; the mix call also moves the voices on by
        // that frame.
        float out[2];
        audio.mixer().mix(out, 1, 2);
        return out[0];
    }
    void step() { world.step(1.0f / 60.0f); }

    World world;
    AudioSystem& audio;
};

// Each world has its own mixer and listener volume. Neither world is stepped: play() alone adds
// the voice, so the mixes give 0.5 * 0 = 0 and 0.5 * 1 = 0.5.
TEST(AudioWorlds, MutingOneWorldLeavesTheOthersVolume) {
    World muted, playing;
    AudioSystem& mutedAudio = muted.addSystem<AudioSystem>();
    AudioSystem& playingAudio = playing.addSystem<AudioSystem>();
    for (World* w : {&muted, &playing}) {
        auto& source = w->createObject("Speaker").addComponent<AudioSource>();
        source.clip = constantClip(0.5f, 48000);
        source.loop = true;
        source.play();
    }
    mutedAudio.setListenerVolume(0);
    EXPECT_FLOAT_EQ(playingAudio.listenerVolume(), 1.0f);
    float out[2];
    mutedAudio.mixer().mix(out, 1, 2);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    playingAudio.mixer().mix(out, 1, 2);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST_F(AudioWorld, NullDeviceRecordsOneShotsWithDistanceFalloff) {
    EXPECT_EQ(audio.deviceName(), "null");
    audio.playClipAtPoint(clips::footstep(1), {0, 0, 4}, 0.8f);  // no listener yet: full volume
    addCamera({0, 0, 0});
    step();
    // With the camera as listener at the origin, gain is volume over distance: 0.8 / 4 = 0.2. At
    // 0.5 m the gain stays at the volume instead of doubling.
    audio.playClipAtPoint(clips::footstep(1), {0, 0, 4}, 0.8f);
    audio.playClipAtPoint(clips::landing(), {0.5f, 0, 0}, 1.0f);  // within the near distance

    const auto& played = audio.recentlyPlayed();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].clip, "footstep2");
    EXPECT_TRUE(played[0].spatial);
    EXPECT_EQ(played[0].position, (Vec3{0, 0, 4}));
    EXPECT_FLOAT_EQ(played[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(played[0].gain, 0.8f);
    EXPECT_FLOAT_EQ(played[1].gain, 0.2f);  // 0.8 at 4 m
    EXPECT_EQ(played[2].clip, "landing");
    EXPECT_FLOAT_EQ(played[2].gain, 1.0f);
    EXPECT_EQ(audio.mixer().voiceCount(), 3u);

    world.run(0.5f);  // the null device moves the voices on with real time
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
    EXPECT_EQ(audio.recentlyPlayed().size(), 3u) << "the record outlives the sounds";
}

TEST_F(AudioWorld, NullDeviceKeepsTimeWhileTheGameIsPaused) {
    world.time().timeScale = 0;
    audio.playClipAtPoint(clips::uiClick(), {0, 0, 0}, 1.0f);
    ASSERT_EQ(audio.mixer().voiceCount(), 1u) << "a paused game still starts sounds";
    EXPECT_EQ(audio.recentlyPlayed().back().clip, "uiClick");
    // Ten steps are about 0.167 s of real time while game time stands still, and the click has to
    // end within that.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(audio.mixer().voiceCount(), 0u) << "sounds play in real time";
}

TEST_F(AudioWorld, RecordKeepsTheLatestSoundsWithinItsLimit) {
    for (std::size_t i = 0; i < AudioSystem::kRecordLimit + 100; ++i)
        audio.playClipAtPoint(clips::footstep(static_cast<int>(i)), {0, 0, 0}, 1.0f);
    EXPECT_LE(audio.recentlyPlayed().size(), AudioSystem::kRecordLimit);
    // The last loop index is kRecordLimit + 99. Footstep indices wrap by the variant count and
    // clip names count from 1, hence last + 1.
    const int last = static_cast<int>(AudioSystem::kRecordLimit + 99) % clips::kFootstepVariants;
    EXPECT_EQ(audio.recentlyPlayed().back().clip, "footstep" + std::to_string(last + 1));
}

TEST_F(AudioWorld, SourcePlaysLoopsFollowsVolumeAndStopsWhenDisabled) {
    GameObject& speaker = world.createObject("Speaker");
    auto& source = speaker.addComponent<AudioSource>();
    source.play();  // no clip: nothing happens
    EXPECT_FALSE(source.isPlaying());

    source.clip = constantClip(0.5f, 4800);  // 0.1 s
    source.loop = true;
    source.volume = 0.5f;
    source.play();
    world.run(1.0f);
    EXPECT_TRUE(source.isPlaying()) << "a loop keeps playing";
    EXPECT_FLOAT_EQ(mixedLevel(), 0.25f);
    source.volume = 1.0f;
    step();
    EXPECT_FLOAT_EQ(mixedLevel(), 0.5f) << "volume changes reach the playing sound";
    audio.setListenerVolume(0.2f);
    // No step in between: the listener volume applies at mix time, giving 0.5 * 1.0 * 0.2 = 0.1.
    EXPECT_FLOAT_EQ(mixedLevel(), 0.1f);
    audio.setListenerVolume(1.0f);

    source.playOneShot(clips::uiClick(), 0.5f);
    EXPECT_EQ(audio.recentlyPlayed().back().clip, "uiClick");
    EXPECT_FLOAT_EQ(audio.recentlyPlayed().back().volume, 0.5f);
    EXPECT_EQ(audio.mixer().voiceCount(), 2u);
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio.mixer().voiceCount(), 0u) << "the clip and its one-shots stop";

    source.setEnabled(true);
    source.loop = false;
    source.play();
    // The clip lasts 0.1 s and the step about 0.017 s, so the voice goes because its object is
    // destroyed, not because the clip ran out.
    world.destroy(speaker);
    step();
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST_F(AudioWorld, SpatialSourceFallsOffAsItMoves) {
    addCamera({0, 0, 0});
    GameObject& speaker = world.createObject("Speaker");
    auto& source = speaker.addComponent<AudioSource>();
    source.clip = constantClip(0.5f, 48000);
    source.loop = true;
    // A blend of 1 makes distance count in full: 0.5 / 2 m = 0.25, then 0.5 / 10 m = 0.05 after
    // the move and a step.
    source.spatialBlend = 1;
    speaker.transform().setPosition({2, 0, 0});
    step();
    source.play();
    EXPECT_FLOAT_EQ(mixedLevel(), 0.25f);
    speaker.transform().setPosition({0, 0, 10});
    step();
    EXPECT_FLOAT_EQ(mixedLevel(), 0.05f);
}

// The test chooses whether start succeeds. The frame count lives outside because setDevice takes
// ownership of the device, and the test must still be able to read it.
struct FakeDevice : AudioDevice {
    explicit FakeDevice(bool works, int* frames) : works(works), frames(frames) {}
    std::string_view name() const override { return "fake"; }
    bool start(Mixer&) override { return works; }
    void frame(Mixer&, float) override { ++*frames; }
    bool works;
    int* frames;
};

TEST_F(AudioWorld, DeviceThatCannotStartLeavesTheNullDevice) {
    int frames = 0;
    LogCapture log;
    audio.setDevice(std::make_unique<FakeDevice>(false, &frames));
    EXPECT_EQ(audio.deviceName(), "null");
    EXPECT_EQ(
        log.count(LogLevel::Warning,
                  "audio: device \"fake\" could not start; playing silent on the null device"),
        1);
    step();
    EXPECT_EQ(frames, 0);

    audio.setDevice(std::make_unique<FakeDevice>(true, &frames));
    EXPECT_EQ(audio.deviceName(), "fake");
    step();
    EXPECT_EQ(frames, 1);
    audio.playClipAtPoint(clips::uiClick(), {0, 0, 0}, 1.0f);
    EXPECT_EQ(audio.recentlyPlayed().size(), 1u) << "every device records what was played";
}

}  // namespace
}  // namespace engine::audio::testing
