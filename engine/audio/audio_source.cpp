/*
 * Plays one main clip and any number of overlapping one-shots for a scene object, holding just the
 * ids of voices that live in the audio system. Starting a sound hands over its volume and
 * position; after that, LateUpdate recomputes the gain of each live voice. Disabling or destroying
 * the component stops them all.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine::audio {

AudioSystem* AudioSource::system() const {
    return world().system<AudioSystem>();
}

float AudioSource::gainFor(float volumeScale) const {
    // Negative, infinite and NaN volumes count as silence, so none of them reaches the mixer as a
    // gain.
    float gain = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
    gain *= std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    if (spatialBlend > 0.5f)
        if (AudioSystem* audio = system()) gain *= audio->falloff(transform().position());
    return gain;
}

void AudioSource::play() {
    AudioSystem* audio = system();
    if (!audio || !clip) return;
    audio->stopVoice(voice_);
    const Vec3 position = transform().position();
    // The plain volume goes in, not gainFor's result: startVoice applies the distance fall-off
    // itself, and it would otherwise count twice.
    voice_ = audio->startVoice(clip, volume, loop, spatialBlend > 0.5f ? &position : nullptr);
}

void AudioSource::stop() {
    AudioSystem* audio = system();
    if (!audio) return;
    audio->stopVoice(voice_);
    voice_ = 0;
    for (const auto& [id, scale] : oneShots_) audio->stopVoice(id);
    oneShots_.clear();
}

void AudioSource::playOneShot(ClipRef oneShot, float volumeScale) {
    AudioSystem* audio = system();
    if (!audio || !oneShot) return;
    const Vec3 position = transform().position();
    const float requested = volume * volumeScale;
    const VoiceId id =
        audio->startVoice(oneShot, requested, false, spatialBlend > 0.5f ? &position : nullptr);
    // The scale is kept so later volume changes still apply: a 0.5 shot plays at 0.25 while volume
    // is 0.5 and rises to 0.5 when volume becomes 1.
    if (id != 0) oneShots_.emplace_back(id, volumeScale);
}

bool AudioSource::isPlaying() const {
    AudioSystem* audio = system();
    return audio && audio->isVoicePlaying(voice_);
}

void AudioSource::OnEnable() {
    if (playOnAwake) play();
}

// Follows changes of volume and, for positioned sounds, of the distance to the listener.
void AudioSource::LateUpdate() {
    AudioSystem* audio = system();
    if (!audio) return;
    std::erase_if(oneShots_, [&](const auto& shot) { return !audio->isVoicePlaying(shot.first); });
    if (audio->isVoicePlaying(voice_)) audio->setVoiceGain(voice_, gainFor(1));
    for (const auto& [id, scale] : oneShots_) audio->setVoiceGain(id, gainFor(scale));
}

void AudioSource::OnDisable() {
    stop();
}
void AudioSource::OnDestroy() {
    stop();
}

}  // namespace engine::audio
