/*
 * Keeps a list of playing voices and sums them, resampled to the output rate, into interleaved
 * frames. One mutex guards the voices, rate and pause flag; the listener volume is an atomic
 * outside it, read once per render. play appends a voice, then mix or advance moves its position
 * through render, which also drops one-shots that have ended. While paused, positions hold and mix
 * writes silence.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

void Mixer::setListenerVolume(float volume) {
    // std::clamp would let NaN through, since its comparisons with NaN are false.
    if (std::isnan(volume)) return;
    listenerVolume_.store(std::clamp(volume, 0.0f, 1.0f));
}

void Mixer::setOutputSampleRate(int rate) {
    std::lock_guard lock(mutex_);
    // Other values are ignored because render divides by the rate.
    if (rate > 0) outputRate_ = rate;
}

int Mixer::outputSampleRate() const {
    std::lock_guard lock(mutex_);
    return outputRate_;
}

namespace {
float sanitiseGain(float gain) {
    // Gains above 1 are kept; the clamp at the end of render limits the sum.
    return std::isfinite(gain) && gain > 0 ? gain : 0.0f;
}
}  // namespace

VoiceId Mixer::play(ClipRef clip, float gain, bool loop) {
    // 0 matches no voice, as ids start at 1. An empty clip would also make the loop wrap divide by
    // zero.
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
    std::lock_guard lock(mutex_);
    // Ids count up, so a handle kept after its voice ended does not match a newer voice.
    const VoiceId id = nextId_++;
    voices_.push_back({id, std::move(clip), sanitiseGain(gain), loop});
    return id;
}

void Mixer::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void Mixer::setGain(VoiceId id, float gain) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == id) v.gain = sanitiseGain(gain);
}

bool Mixer::isPlaying(VoiceId id) const {
    if (id == 0) return false;
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

std::size_t Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

void Mixer::mix(float* out, int frames, int channels) {
    // Cleared before the pause check, so a paused mixer gives silence, and because render only
    // adds.
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    render(out, frames, channels);
}

void Mixer::advance(double seconds) {
    std::lock_guard lock(mutex_);
    // Written as a negation so that NaN is rejected too.
    if (paused_ || !(seconds > 0)) return;
    const int frames = static_cast<int>(std::lround(seconds * outputRate_));
    render(nullptr, frames, 1);
}

// Linear interpolation resamples clips whose rate differs from the output's. With `out` null the
// voices only move on.
void Mixer::render(float* out, int frames, int channels) {
    const float listener = listenerVolume_.load();
    for (Voice& v : voices_) {
        const auto& samples = v.clip->samples;
        const double length = static_cast<double>(samples.size());
        // Clip samples per output frame: a 44100 Hz clip at 48000 Hz output moves on by 0.91875.
        const double step = static_cast<double>(v.clip->sampleRate) / outputRate_;
        if (!out) {
            v.position += step * frames;
            if (v.loop) v.position = std::fmod(v.position, length);
            continue;
        }
        const float gain = v.gain * listener;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= length) {
                if (!v.loop) break;
                // fmod keeps the fractional overshoot, so a loop does not drift, and copes with a
                // step longer than the clip.
                v.position = std::fmod(v.position, length);
            }
            const auto i = static_cast<std::size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            // Past the last sample a loop blends into its first sample, a one-shot into silence.
            const float next = i + 1 < samples.size() ? samples[i + 1] : (v.loop ? samples[0] : 0);
            const float s = (samples[i] + (next - samples[i]) * frac) * gain;
            for (int c = 0; c < channels; ++c) out[f * channels + c] += s;
            v.position += step;
        }
    }
    // Done after the loop, since erasing inside it would invalidate the iteration.
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.clip->samples.size());
    });
    if (out) {
        for (int i = 0; i < frames * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

}  // namespace engine::audio
