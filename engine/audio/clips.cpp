/*
 * Builds short mono sounds from filtered noise and gliding sine tones and keeps one shared copy of
 * each. Every recipe allocates a silent buffer, lets the generators add their layers into it, then
 * passes it to finish, which scales, fades and wraps it as a clip. The public functions hold the
 * results in function-local statics, so synthesis runs on the first call and later calls return
 * the same pointer. Noise seeds are fixed, so a clip does not vary between runs of the same build.
 */
#include "engine/audio/clips.h"

#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace engine::audio::clips {
namespace {

constexpr int kRate = 48000;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::vector<float> silence(float seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// Noise through a one-pole low-pass, shaped by a fast attack and an exponential decay.
void addNoiseBurst(std::vector<float>& out, std::uint32_t seed, float cutoffHz, float decay,
                   float gain) {
    std::minstd_rand random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Share of the gap to the new noise value that the filter closes per sample: 900 Hz at 48 kHz
    // gives about 0.11, and a higher cutoff gives a brighter sound.
    const float alpha = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
    float low = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        low += alpha * (noise(random) - low);
        // The 3 ms ramp (144 samples) starts at zero, so the clip does not open with a click.
        const float envelope = std::min(1.0f, t / 0.003f) * std::exp(-t / decay);
        out[i] += gain * low * envelope;
    }
}

// A sine whose pitch glides from `fromHz` to `toHz`, decaying exponentially.
void addTone(std::vector<float>& out, std::size_t start, float fromHz, float toHz, float decay,
             float gain) {
    float phase = 0;
    // `start` must not lie beyond the end of the buffer: the subtraction is unsigned and would
    // wrap.
    const float length = static_cast<float>(out.size() - start) / kRate;
    for (std::size_t i = start; i < out.size(); ++i) {
        const float t = static_cast<float>(i - start) / kRate;
        const float hz = fromHz + (toHz - fromHz) * (length > 0 ? t / length : 0);
        // Phase is accumulated because the pitch changes: sin(2π · hz · t) with a moving hz would
        // overshoot the intended glide.
        phase += kTwoPi * hz / kRate;
        const float envelope = std::min(1.0f, t / 0.002f) * std::exp(-t / decay);
        out[i] += gain * std::sin(phase) * envelope;
    }
}

// Peak-normalises to `peak` and fades out the last milliseconds so the clip ends without a click.
ClipRef finish(std::string name, std::vector<float> samples, float peak) {
    // The peak is taken from the summed layers, so the gains given to the generators set only
    // their balance, not the loudness.
    float max = 0;
    for (float s : samples) max = std::max(max, std::abs(s));
    const float scale = max > 0 ? peak / max : 0;
    const std::size_t fade = std::min<std::size_t>(samples.size(), kRate / 200);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float s = samples[i] * scale;
        const std::size_t left = samples.size() - i;
        // With a fade of 240 samples (5 ms) the factor runs from 239/240 down to exactly 0 on the
        // last sample.
        if (left <= fade) s *= static_cast<float>(left - 1) / static_cast<float>(fade);
        samples[i] = s;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    clip->samples = std::move(samples);
    return clip;
}

ClipRef makeFootstep(int variant) {
    // Each variant has its own noise, brightness and length, so a run does not sound like a loop.
    static constexpr std::array<float, kFootstepVariants> kCutoff{900, 1200, 750, 1050};
    static constexpr std::array<float, kFootstepVariants> kLength{0.11f, 0.09f, 0.12f, 0.10f};
    // `variant` indexes the tables unchecked and must already be within 0..kFootstepVariants - 1.
    std::vector<float> s = silence(kLength[variant]);
    addNoiseBurst(s, 101u + static_cast<std::uint32_t>(variant) * 7919u, kCutoff[variant], 0.025f,
                  1.0f);
    addTone(s, 0, 140.0f - 10.0f * variant, 90.0f, 0.02f, 0.35f);
    return finish("footstep" + std::to_string(variant + 1), std::move(s), 0.7f);
}

ClipRef makeLanding() {
    std::vector<float> s = silence(0.28f);
    addNoiseBurst(s, 4242u, 500.0f, 0.06f, 1.0f);
    addTone(s, 0, 95.0f, 45.0f, 0.08f, 0.8f);
    return finish("landing", std::move(s), 0.85f);
}

ClipRef makeUiClick() {
    std::vector<float> s = silence(0.035f);
    addTone(s, 0, 1800.0f, 1500.0f, 0.008f, 1.0f);
    addNoiseBurst(s, 77u, 6000.0f, 0.003f, 0.3f);
    return finish("uiClick", std::move(s), 0.6f);
}

ClipRef makeUiConfirm() {
    std::vector<float> s = silence(0.32f);
    addTone(s, 0, 880.0f, 880.0f, 0.07f, 1.0f);                                          // A5
    // Starts 90 ms in, while the first note still rings at about a quarter of its level, so the
    // two overlap.
    addTone(s, static_cast<std::size_t>(0.09f * kRate), 1318.5f, 1318.5f, 0.09f, 1.0f);  // E6
    return finish("uiConfirm", std::move(s), 0.6f);
}

}  // namespace

ClipRef footstep(int variant) {
    // The first call builds all variants, whichever one was asked for.
    static const std::array<ClipRef, kFootstepVariants> kSteps = [] {
        std::array<ClipRef, kFootstepVariants> steps;
        for (int i = 0; i < kFootstepVariants; ++i) steps[i] = makeFootstep(i);
        return steps;
    }();
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 3.
    const int wrapped = ((variant % kFootstepVariants) + kFootstepVariants) % kFootstepVariants;
    return kSteps[wrapped];
}

ClipRef landing() {
    static const ClipRef kClip = makeLanding();
    return kClip;
}

ClipRef uiClick() {
    static const ClipRef kClip = makeUiClick();
    return kClip;
}

ClipRef uiConfirm() {
    static const ClipRef kClip = makeUiConfirm();
    return kClip;
}

void preload() {
    // One index is enough to synthesise the whole footstep set.
    footstep(0);
    landing();
    uiClick();
    uiConfirm();
}

}  // namespace engine::audio::clips
