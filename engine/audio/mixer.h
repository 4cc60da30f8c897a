#pragma once
// Mixes the playing voices into interleaved float frames. Thread-safe: the game thread starts and
// stops voices while the audio device's thread pulls mixed samples. The global listener volume is
// read at mix time, so it applies at once to every sound, playing or not yet started.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio {

using VoiceId = std::uint64_t;  // 0: no voice

class Mixer {
public:
    explicit Mixer(int outputSampleRate = 48000) : outputRate_(outputSampleRate) {}

    float listenerVolume() const { return listenerVolume_.load(); }
    void setListenerVolume(float volume);  // clamped to 0..1; NaN is ignored

    void setOutputSampleRate(int rate);
    int outputSampleRate() const;

    VoiceId play(ClipRef clip, float gain, bool loop);
    void stop(VoiceId id);
    void stopAll();
    void setGain(VoiceId id, float gain);
    bool isPlaying(VoiceId id) const;
    std::size_t voiceCount() const;
    void setPaused(bool paused);

    // Writes `frames` frames of `channels` interleaved samples (mono voices go to every channel).
    void mix(float* out, int frames, int channels);
    // Advances the voices by that much time without output (the null device).
    void advance(double seconds);

private:
    struct Voice {
        VoiceId id;
        ClipRef clip;
        float gain;
        bool loop;
        double position = 0;  // in clip samples
    };
    void render(float* out, int frames, int channels);

    std::atomic<float> listenerVolume_{1.0f};
    mutable std::mutex mutex_;
    int outputRate_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    bool paused_ = false;
};

}  // namespace engine::audio
