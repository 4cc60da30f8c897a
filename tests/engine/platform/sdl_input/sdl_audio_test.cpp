/*
 * Opens SDL audio devices through the AudioSystem, once with SDL's dummy driver and once with a
 * driver that does not exist, and checks which device ends up in use.
 */
#include "engine/platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine::platform {
namespace {

TEST(SdlAudio, HeadlessRunsOpenTheDummyDevice) {
    // SDL reads this variable when audio is opened, so it has to be set before the device is made;
    // the 1 overwrites a value already present.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    World world;
    auto& audio = world.addSystem<audio::AudioSystem>();
    audio.setDevice(makeSdlAudioDevice(/*headless=*/true));
    EXPECT_EQ(audio.deviceName(), "sdl:dummy");
    EXPECT_EQ(audio.mixer().outputSampleRate(), 48000);
}

TEST(SdlAudio, DeviceThatCannotOpenFallsBackToTheNullDevice) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    World world;
    auto& audio = world.addSystem<audio::AudioSystem>();
    audio.setDevice(makeSdlAudioDevice(/*headless=*/true));  // keeps the driver asked for
    EXPECT_EQ(audio.deviceName(), "null");
    EXPECT_EQ(log.countContaining("playing silent on the null device"), 1);
    EXPECT_EQ(log.countContaining("audio"), 1) << "one line, naming SDL's reason";
    EXPECT_EQ(log.countContaining("no-such-driver"), 1);
    // Playback is still recorded on the null device, so game code needs no special case for
    // missing sound.
    audio.playClipAtPoint(audio::clips::uiClick(), {0, 0, 0}, 1);
    EXPECT_EQ(audio.recentlyPlayed().size(), 1u);
    // The environment belongs to the process, so the unusable driver name must not remain for
    // later tests.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace engine::platform
