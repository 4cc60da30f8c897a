#pragma once
// The audio system: owns the mixer and the output device, plays one-shots at world positions and
// keeps a record of what was played (tests and headless summaries read it).
//
// The listener is the object tagged "MainCamera"; its position is taken every frame (platform
// events and render). Sounds at a position fall off as 1 / distance beyond 1 m; without a
// listener they play at full volume.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"

namespace engine::audio {

struct PlayedSound {
    std::string clip;
    Vec3 position{0};
    bool spatial = false;  // played at a position
    float volume = 1;      // as asked for
    float gain = 1;        // after distance fall-off (the listener volume applies on top)
    bool loop = false;
    double realTime = 0;  // real seconds since start when it began
};

class AudioSystem : public engine::System {
public:
    static constexpr float kMinDistance = 1.0f;
    static constexpr std::size_t kRecordLimit = 512;  // oldest entries are dropped beyond this

    AudioSystem();  // starts on the null device
    ~AudioSystem() override;

    // This world's global volume, 0..1, applied to everything it plays.
    float listenerVolume() const { return mixer_.listenerVolume(); }
    void setListenerVolume(float volume) { mixer_.setListenerVolume(volume); }

    // Replaces the device; one that fails to start leaves the null device in place, and one
    // warning line says why.
    void setDevice(std::unique_ptr<AudioDevice> device);
    std::string_view deviceName() const { return device_->name(); }
    void setPaused(bool paused);

    void playClipAtPoint(ClipRef clip, Vec3 position, float volume = 1);

    // Voices, for AudioSource. Gain is the source's volume after fall-off.
    VoiceId startVoice(const ClipRef& clip, float volume, bool loop, const Vec3* position);
    void stopVoice(VoiceId id) { mixer_.stop(id); }
    bool isVoicePlaying(VoiceId id) const { return mixer_.isPlaying(id); }
    void setVoiceGain(VoiceId id, float gain) { mixer_.setGain(id, gain); }
    float falloff(Vec3 position) const;  // distance gain from the listener

    void setListenerPosition(Vec3 position);  // overrides the main camera until clearListener()
    void clearListener();
    const std::vector<PlayedSound>& recentlyPlayed() const { return played_; }
    void clearRecentlyPlayed() { played_.clear(); }
    Mixer& mixer() { return mixer_; }

    void platformEvents(World& world) override;
    engine::SystemSchedule schedule() const override {
        return {engine::SystemPhase::PlatformEvents | engine::SystemPhase::Render |
                    engine::SystemPhase::EndFrame,
                engine::systemOrder::kAudio};
    }
    void render(World& world) override;
    void endFrame(World& world) override;

private:
    void trackListener(World& world);
    void record(PlayedSound sound);

    Mixer mixer_;  // declared before the device: the device stops pulling before it goes
    std::unique_ptr<AudioDevice> device_;
    bool hasListener_ = false;
    bool listenerFixed_ = false;
    Vec3 listener_{0};
    double realTime_ = 0;
    std::vector<PlayedSound> played_;
};

}  // namespace engine::audio
