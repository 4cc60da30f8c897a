/*
 * Opens an SDL output device and lets SDL's audio thread pull samples from the mixer through a
 * callback. start() loads SDL, starts its audio subsystem, opens the device and only then unpauses
 * it; a failing step leaves its reason in startError_. The mixer is borrowed, so it must outlive
 * the open device.
 */
#include "engine/platform/sdl/sdl_audio.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/platform/sdl/alsa_messages.h"
#include "engine/platform/sdl/sdl_library.h"

namespace engine::platform {

SdlAudioDevice::SdlAudioDevice(bool headless, int sampleRate, int bufferFrames)
    : headless_(headless), sampleRate_(sampleRate), bufferFrames_(bufferFrames) {}

SdlAudioDevice::~SdlAudioDevice() {
    // The device closes before its subsystem, so no callback can still be using this object or the
    // mixer.
    if (device_ != 0) sdl_->CloseAudioDevice(device_);  // waits for the callback to return
    if (subsystemStarted_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::start(audio::Mixer& mixer) {
    // A second start keeps the open device and the mixer it was first given.
    if (device_ != 0) return true;
    sdl_ = sdlLibrary();
    if (!sdl_) {
        fail("SDL is not available: " + sdlLoadError());
        return false;
    }
    if (headless_) sdl_->setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/0);
    captureAlsaMessages();
    takeFirstAlsaMessage();  // only this open's messages explain its failure
    if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fail(std::string("SDL audio could not start: ") + sdl_->GetError());
        return false;
    }
    subsystemStarted_ = true;
    mixer_ = &mixer;

    SDL_AudioSpec want{};
    want.freq = sampleRate_;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels_);
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlAudioDevice*>(self);
        // SDL gives the buffer size in bytes: 8192 bytes / 4 per float / 2 channels = 1024 frames.
        const int frames = bytes / static_cast<int>(sizeof(float)) / device->channels_;
        device->mixer_->mix(reinterpret_cast<float*>(stream), frames, device->channels_);
    };
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        fail(std::string("no sound device could be opened: ") + sdl_->GetError());
        // Undoes the steps above, so a later start() begins afresh and the destructor does not
        // quit the subsystem twice.
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        mixer_ = nullptr;
        return false;
    }
    startError_.clear();
    takeFirstAlsaMessage();  // what ALSA said while a device did open is not news
    mixer.setOutputSampleRate(have.freq);
    const char* driver = sdl_->GetCurrentAudioDriver();
    name_ = std::string("sdl:") + (driver ? driver : "unknown");
    log::info("Audio: " + name_ + ", " + std::to_string(have.freq) + " Hz");
    sdl_->PauseAudioDevice(device_, 0);
    return true;
}

// Takes the captured ALSA message as well, so it is used up by this one report.
void SdlAudioDevice::fail(std::string reason) {
    const std::string alsa = takeFirstAlsaMessage();
    startError_ = alsa.empty() ? std::move(reason) : reason + "; ALSA reported: " + alsa;
}

void SdlAudioDevice::setPaused(bool paused) {
    if (device_ != 0) sdl_->PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace engine::platform
