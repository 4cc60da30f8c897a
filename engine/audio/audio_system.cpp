/*
 * Connects sound requests to a mixer and an output device. A request is turned into a gain from
 * its volume and the listener's distance, started as a mixer voice and added to a bounded record.
 * The listener is either a position set by hand or the main camera, looked up again on platform
 * events and on render.
 */
#include "engine/audio/audio_system.h"

#include <cmath>

#include "engine/audio/clips.h"
#include "engine/core/log.h"

namespace engine::audio {

// Starting on the null device means device_ is set from the beginning, so the other methods use it
// without a check.
AudioSystem::AudioSystem() : device_(std::make_unique<NullAudioDevice>()) {
    device_->start(mixer_);
}

AudioSystem::~AudioSystem() {
    device_.reset();  // stop pulling before the mixer goes
}

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) return;
    // The new device must start before it replaces the current one; on failure it is discarded and
    // device_ stays as it was.
    if (!device->start(mixer_)) {
        const std::string why = device->startError();
        log::warning("audio: device \"" + std::string(device->name()) + "\" could not start" +
                     (why.empty() ? "" : " (" + why + ")") + "; playing silent on the null device");
        return;
    }
    device_ = std::move(device);
    // Heard sounds are synthesised now, so the first one played costs its frame nothing; on the
    // null device (headless runs) each is made when first played.
    clips::preload();
}

void AudioSystem::setPaused(bool paused) {
    mixer_.setPaused(paused);
    device_->setPaused(paused);
}

float AudioSystem::falloff(Vec3 position) const {
    if (!hasListener_) return 1.0f;
    const float distance = glm::length(position - listener_);
    // Full gain up to 1 m, then 1 / distance: 4 m gives 0.25. The near case also keeps a distance
    // of zero out of the division.
    return distance <= kMinDistance ? 1.0f : kMinDistance / distance;
}

namespace {
float sanitiseVolume(float volume) {
    return std::isfinite(volume) && volume > 0 ? volume : 0.0f;
}
}  // namespace

VoiceId AudioSystem::startVoice(const ClipRef& clip, float volume, bool loop,
                                const Vec3* position) {
    if (!clip) return 0;
    PlayedSound sound;
    sound.clip = clip->name;
    sound.spatial = position != nullptr;
    if (position) sound.position = *position;
    sound.volume = sanitiseVolume(volume);
    sound.gain = sound.volume * (position ? falloff(*position) : 1.0f);
    sound.loop = loop;
    sound.realTime = realTime_;
    const VoiceId id = mixer_.play(clip, sound.gain, loop);
    record(std::move(sound));
    return id;
}

void AudioSystem::playClipAtPoint(ClipRef clip, Vec3 position, float volume) {
    startVoice(clip, volume, false, &position);
}

void AudioSystem::record(PlayedSound sound) {
    // Dropping the oldest 256 at once, rather than one per sound, makes shifting the vector rare.
    // The size never passes 512.
    if (played_.size() >= kRecordLimit)
        played_.erase(played_.begin(), played_.begin() + kRecordLimit / 2);
    played_.push_back(std::move(sound));
}

void AudioSystem::setListenerPosition(Vec3 position) {
    listener_ = position;
    hasListener_ = true;
    listenerFixed_ = true;
}

void AudioSystem::clearListener() {
    listenerFixed_ = false;
    hasListener_ = false;
}

void AudioSystem::trackListener(World& world) {
    // Updated before the early return, so sounds are stamped with current time even while the
    // listener is fixed.
    realTime_ = world.time().unscaledTime;
    if (listenerFixed_) return;
    GameObject* camera = world.findWithTag("MainCamera");
    hasListener_ = camera != nullptr;
    if (camera) listener_ = camera->transform().position();
}

void AudioSystem::platformEvents(World& world) {
    trackListener(world);
}
void AudioSystem::render(World& world) {
    trackListener(world);
}

void AudioSystem::endFrame(World& world) {
    device_->frame(mixer_, world.time().unscaledDeltaTime);
}

}  // namespace engine::audio
