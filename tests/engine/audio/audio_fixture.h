/*
 * Builds clips whose samples all equal one value, so a mixed output can be checked by plain
 * multiplication of gains.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/audio/audio.h"

namespace engine::audio::testing {

inline ClipRef constantClip(float value, int samples, int rate = 48000) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->sampleRate = rate;
    clip->samples.assign(static_cast<std::size_t>(samples), value);
    return clip;
}

}  // namespace engine::audio::testing
