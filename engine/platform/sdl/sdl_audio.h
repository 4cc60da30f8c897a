#pragma once
// The SDL audio output for the audio system: float stereo at 48 kHz, pulled from the mixer on
// SDL's audio thread. Headless runs use SDL's "dummy" driver (unless SDL_AUDIODRIVER names
// another), since with no driver named SDL may start and then fail to open a device. A device
// that cannot open makes start() fail with the reason in startError() (SDL's, and the first of
// ALSA's own messages, which never reach the terminal), and the audio system stays on its null
// device.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace engine::platform {

struct SdlLibrary;

class SdlAudioDevice final : public audio::AudioDevice {
public:
    explicit SdlAudioDevice(bool headless, int sampleRate = 48000, int bufferFrames = 1024);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::string_view name() const override { return name_; }
    bool start(audio::Mixer& mixer) override;
    std::string startError() const override { return startError_; }
    void setPaused(bool paused) override;

private:
    void fail(std::string reason);  // sets startError_

    const SdlLibrary* sdl_ = nullptr;  // opened by start()
    bool headless_;
    int sampleRate_;
    int bufferFrames_;
    bool subsystemStarted_ = false;
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID
    int channels_ = 2;
    audio::Mixer* mixer_ = nullptr;
    std::string name_ = "sdl";
    std::string startError_;
};

inline std::unique_ptr<audio::AudioDevice> makeSdlAudioDevice(bool headless) {
    return std::make_unique<SdlAudioDevice>(headless);
}

}  // namespace engine::platform
