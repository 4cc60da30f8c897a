/*
 * Assembles screen UI from engine components and generates the round sprites for it. The helpers
 * attach components to objects living in the world and hand back references for further setup;
 * addTextButton combines several of them. The disc and ring are computed as pixels, wrapped in a
 * deferred texture and then shared by everyone who asks for them.
 */
#include "content/ui_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"

namespace content {

using engine::GameObject;
namespace ui = engine::ui;

namespace {

constexpr int kCircleSize = 128;

std::vector<std::uint8_t> circlePixels(bool ring) {
    std::vector<std::uint8_t> rgba(kCircleSize * kCircleSize * 4);
    const float radius = kCircleSize * 0.5f;
    for (int y = 0; y < kCircleSize; ++y) {
        for (int x = 0; x < kCircleSize; ++x) {
            // The half pixel measures from the pixel's middle, since the circle's centre at 64
            // lies between pixels 63 and 64.
            const float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            // Opacity falls from 1 to 0 over the last pixel of the radius: a distance of 63 gives
            // 1, 63.5 gives 0.5, and 64 or more gives 0.
            float alpha = std::clamp(radius - d, 0.0f, 1.0f);
            // A ring keeps a faint inside, so the stick's area is visible but not heavy.
            if (ring) alpha *= d > radius - 10 ? 1.0f : 0.35f;
            std::uint8_t* p = &rgba[(y * kCircleSize + x) * 4];
            // Colour stays white even where alpha is 0, so smoothing at the edge does not mix in a
            // dark fringe.
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 rounds to nearest, as the cast cuts off the fraction: the ring's inside
            // becomes 89.
            p[3] = static_cast<std::uint8_t>(alpha * 255 + 0.5f);
        }
    }
    return rgba;
}

// A white disc (or ring) with a soft edge, in alpha; tinted by the image colour. Drawn when
// first shown.
ui::SpriteRef circleSprite(bool ring) {
    auto sprite = std::make_shared<ui::Sprite>();
    sprite->name = ring ? "ControlRing" : "ControlDisc";
    // The lambda copies the flag because it may run long after this function has returned.
    sprite->texture = engine::render::Texture::deferred(sprite->name, kCircleSize, kCircleSize,
                                                        false, [ring] { return circlePixels(ring); });
    sprite->texture->repeat = false;
    return sprite;
}

}  // namespace

ui::Canvas& createScreenCanvas(engine::World& world, const std::string& name, int sortingOrder) {
    GameObject& object = world.createObject(name);
    auto& canvas = object.addComponent<ui::Canvas>();
    canvas.referenceResolution = {1920, 1080};
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

GameObject& fillElement(engine::World& world, GameObject& parent, const std::string& name) {
    // Anchors at opposite corners with zero offset and size make the element follow its parent
    // when that is resized.
    return ui::createElement(world, parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

ui::Image& addImage(GameObject& object, engine::Color color, ui::SpriteRef sprite,
                    bool raycastTarget) {
    auto& image = object.addComponent<ui::Image>();
    image.color = color;
    image.sprite = std::move(sprite);
    image.raycastTarget = raycastTarget;
    return image;
}

ui::Text& addLabel(GameObject& object, std::string text, int fontSize, engine::Color color,
                   bool bold) {
    auto& label = object.addComponent<ui::Text>();
    label.text = std::move(text);
    label.font = bold ? engine::render::boldFont() : engine::render::defaultFont();
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = ui::TextAnchor::MiddleCenter;
    label.raycastTarget = false;
    return label;
}

ui::Button& addTextButton(engine::World& world, GameObject& object, const std::string& caption,
                          const TextButtonStyle& style) {
    // This image takes the presses for the whole button. The caption, on a child object, ignores
    // them, so a press on the text still reaches the rectangle.
    addImage(object, style.tint);
    addLabel(fillElement(world, object, object.name() + "Label"), caption, style.fontSize,
             style.captionColor);
    return object.addComponent<ui::Button>();
}

const ui::SpriteRef& discSprite() {
    // Created on the first call and shared from then on, so a change to the sprite itself would
    // show in every image using it; tint the image instead.
    static const ui::SpriteRef sprite = circleSprite(false);
    return sprite;
}

const ui::SpriteRef& ringSprite() {
    static const ui::SpriteRef sprite = circleSprite(true);
    return sprite;
}

}  // namespace content
