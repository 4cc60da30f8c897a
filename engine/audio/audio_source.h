#pragma once
// A sound emitter on a scene object. Plays its clip (optionally looping) and one-shots; sounds
// stop when the component is disabled or destroyed. With spatialBlend above 0.5 the sound falls
// off with distance from the listener, following the object as it moves.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"

namespace engine::audio {

class AudioSystem;

class AudioSource : public engine::Component {
public:
    ClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0;  // 0: plain 2D sound, 1: at this object's position

    void play();  // restarts the clip; nothing without a clip or an audio system
    void stop();  // the clip and every one-shot of this source
    void playOneShot(ClipRef oneShot, float volumeScale = 1);
    bool isPlaying() const;  // the clip started by play() is still sounding

    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem* system() const;
    float gainFor(float volumeScale) const;
    VoiceId voice_ = 0;
    std::vector<std::pair<VoiceId, float>> oneShots_;  // voice, volume scale
};

}  // namespace engine::audio
