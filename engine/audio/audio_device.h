#pragma once
// Where mixed sound goes. A device pulls from the mixer on its own schedule (SDL: its audio
// thread); the null device plays nothing and only moves the voices on with real time, so that
// sounds still end when their clips do.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/mixer.h"

namespace engine::audio {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;
    // Starts pulling from the mixer (which outlives the device). False when the device cannot
    // play; the audio system then falls back to the null device.
    virtual bool start(Mixer& mixer) = 0;
    // Why the last start() failed, for the one line that reports it ("" when it cannot tell).
    virtual std::string startError() const { return {}; }
    virtual void setPaused(bool /*paused*/) {}
    // Called once a frame with the real frame time.
    virtual void frame(Mixer& /*mixer*/, float /*realSeconds*/) {}
};

class NullAudioDevice final : public AudioDevice {
public:
    std::string_view name() const override { return "null"; }
    bool start(Mixer&) override { return true; }
    void frame(Mixer& mixer, float realSeconds) override { mixer.advance(realSeconds); }
};

}  // namespace engine::audio
