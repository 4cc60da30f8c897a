/*
 * Rasterises two white icons into RGBA buffers and wraps each in a sprite. Sample points are
 * tested against shape predicates in 0..1 icon coordinates, and the share that hits becomes the
 * pixel's alpha. The two public accessors build their picture on the first call and return the
 * same object afterwards.
 */
#include "content/front_end/menu_icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace content {

namespace {

constexpr int kSize = 128;

// Coverage of one pixel (centre x, y in 0..1 of the icon, y up) by the speaker: a box and a cone.
bool inSpeaker(float x, float y) {
    const float dy = std::abs(y - 0.5f);
    if (x >= 0.12f && x <= 0.3f) return dy <= 0.12f;
    // The cone's half-height grows from 0.12 at x = 0.3, flush with the box, to 0.12 + 0.25 * 1.1
    // = 0.395 at x = 0.55.
    if (x > 0.3f && x <= 0.55f) return dy <= 0.12f + (x - 0.3f) * 1.1f;
    return false;
}

bool inWaves(float x, float y) {
    const float r = std::hypot(x - 0.5f, y - 0.5f);
    const bool rightSide = x > 0.6f && std::abs(y - 0.5f) < (x - 0.5f) * 1.3f;
    return rightSide && ((r > 0.2f && r < 0.26f) || (r > 0.33f && r < 0.39f));
}

bool inCross(float x, float y) {
    const float u = x - 0.78f;
    const float v = y - 0.5f;
    const bool inBox = std::abs(u) < 0.15f && std::abs(v) < 0.15f;
    return inBox && (std::abs(u - v) < 0.05f || std::abs(u + v) < 0.05f);
}

engine::ui::SpriteRef speakerSprite(bool on) {
    constexpr int kSamples = 4;  // per axis, for soft edges
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) / kSize;
                    // Row 0 is the top of the icon, so y is flipped to point up as the shape tests
                    // expect.
                    const float y = 1 - (py + (sy + 0.5f) / kSamples) / kSize;
                    // The `||` yields one bool, so a sample inside two overlapping shapes still
                    // counts once and `covered` cannot pass 16.
                    covered += inSpeaker(x, y) || (on ? inWaves(x, y) : inCross(x, y));
                }
            }
            std::uint8_t* p = &rgba[(py * kSize + px) * 4];
            p[0] = p[1] = p[2] = 255;
            // Eight hits out of 16 give 255 * 8 / 16 = 127, about half opaque.
            p[3] = static_cast<std::uint8_t>(255 * covered / (kSamples * kSamples));
        }
    }
    auto sprite = std::make_shared<engine::ui::Sprite>();
    sprite->name = on ? "SoundOn" : "SoundOff";
    sprite->texture = engine::render::Texture::fromPixels(sprite->name, kSize, kSize, rgba);
    sprite->texture->repeat = false;
    return sprite;
}

}  // namespace

const engine::ui::SpriteRef& soundOnSprite() {
    static const engine::ui::SpriteRef sprite = speakerSprite(true);
    return sprite;
}

const engine::ui::SpriteRef& soundOffSprite() {
    static const engine::ui::SpriteRef sprite = speakerSprite(false);
    return sprite;
}

}  // namespace content
