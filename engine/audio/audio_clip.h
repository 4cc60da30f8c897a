#pragma once
// A sound: mono float samples in -1..1 at a sample rate.
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    std::vector<float> samples;
    float length() const {  // seconds
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                              : 0.0f;
    }
};
using ClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine::audio
