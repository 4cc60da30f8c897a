/*
 * Mixes constant clips and checks the output samples by arithmetic, without a world or a device.
 * Voices are summed with their gains and scaled by the listener volume, the result is limited to
 * 1, and both mix and advance move voices towards their end.
 */
#include <cmath>

#include "audio_fixture.h"

namespace engine::audio::testing {
namespace {

using MixerTest = ::testing::Test;

// The -9 fill lies outside the range of a mix, so a sample the mixer failed to write shows up.
std::vector<float> mixFrames(Mixer& mixer, int frames, int channels = 2) {
    std::vector<float> out(static_cast<std::size_t>(frames * channels), -9.0f);
    mixer.mix(out.data(), frames, channels);
    return out;
}

TEST_F(MixerTest, ListenerVolumeScalesEverySoundIncludingThosePlaying) {
    Mixer mixer;
    mixer.play(constantClip(0.4f, 1000), 1.0f, true);
    mixer.play(constantClip(0.2f, 1000), 0.5f, true);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 4)[0], 0.5f);  // 0.4 + 0.2 * 0.5, on both channels

    struct Case {
        float set, expectedVolume;
    };
    // The order of the cases matters: NaN follows -1, which was clamped to 0, so the previous
    // value it keeps is 0.
    for (Case c : {Case{0.5f, 0.5f}, Case{0.0f, 0.0f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f},
                   Case{std::nanf(""), 0.0f} /* NaN keeps the previous value */}) {
        mixer.setListenerVolume(c.set);
        EXPECT_FLOAT_EQ(mixer.listenerVolume(), c.expectedVolume) << c.set;
        const auto out = mixFrames(mixer, 4);
        EXPECT_FLOAT_EQ(out[0], 0.5f * c.expectedVolume) << c.set;
        EXPECT_FLOAT_EQ(out[1], out[0]) << "mono goes to every channel";
    }
}

TEST_F(MixerTest, VoicesEndWithTheirClipAtTheOutputRate) {
    Mixer mixer(48000);
    const VoiceId once = mixer.play(constantClip(0.5f, 480), 1.0f, false);         // 10 ms
    const VoiceId slow = mixer.play(constantClip(0.5f, 480, 24000), 1.0f, false);  // 20 ms
    const VoiceId looping = mixer.play(constantClip(0.5f, 480), 1.0f, true);
    auto out = mixFrames(mixer, 600, 1);
    EXPECT_FALSE(mixer.isPlaying(once));
    EXPECT_TRUE(mixer.isPlaying(slow)) << "a 24 kHz clip lasts twice as long at 48 kHz";
    EXPECT_FLOAT_EQ(out[100], 1.0f) << "sum of three voices, clipped to 1";
    // By now the first voice has ended, leaving 0.5 + 0.5 = 1 without clipping.
    EXPECT_FLOAT_EQ(out[599], 1.0f);
    // The 600 frames mixed so far are 12.5 ms; another 15 ms passes the slow clip's 20 ms.
    mixer.advance(0.015);
    EXPECT_FALSE(mixer.isPlaying(slow));
    EXPECT_TRUE(mixer.isPlaying(looping));
    mixer.stop(looping);
    EXPECT_FALSE(mixer.isPlaying(looping));
    EXPECT_EQ(mixer.voiceCount(), 0u);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 8)[3], 0.0f) << "silence is written, not left over";
}

TEST_F(MixerTest, UnplayableInputsAreRefused) {
    Mixer mixer;
    EXPECT_EQ(mixer.play(nullptr, 1, false), 0u);
    EXPECT_EQ(mixer.play(constantClip(0.5f, 0), 1, true), 0u) << "an empty loop would never end";
    EXPECT_EQ(mixer.play(constantClip(0.5f, 10, 0), 1, false), 0u);
    // Unlike the inputs above, a NaN gain still yields a usable voice: the later setGain brings it
    // to 0.5 * 1.
    const VoiceId bad = mixer.play(constantClip(0.5f, 100), std::nanf(""), true);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 2)[0], 0.0f) << "a NaN gain is silence, not NaN output";
    mixer.setPaused(true);
    mixer.setGain(bad, 1.0f);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 2)[0], 0.0f) << "paused";
    mixer.setPaused(false);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 2)[0], 0.5f);
}

}  // namespace
}  // namespace engine::audio::testing
