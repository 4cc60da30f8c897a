/*
 * Floating texts circulate between an idle queue and their users: Get takes from the front,
 * Release puts back at the end. Awake must have made the root before texts are created or
 * released. Get does not reset a recycled text, so the caller sets its wording, colour and
 * position.
 */
#include "game/hud/movement_text_pool.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/render/text_mesh.h"
#include "game/hud/floating_billboard_text.h"

namespace game {

void MovementTextPool::Awake() {
    // A second pool removes itself before it makes a root.
    if (!claimInstance()) {
        world().destroy(gameObject());
        return;
    }
    engine::GameObject& root = world().createObject(RootName);
    root.transform().setParent(&transform(), false);
    _root = &root.transform();
}

void MovementTextPool::Initialize(engine::render::FontRef font, int initialSize, float textSize,
                                  engine::Color textColor) {
    _font = std::move(font);
    _textSize = textSize;
    _textColor = textColor;
    // New texts start active, so releasing them is what deactivates and queues them.
    for (int i = 0; i < initialSize; ++i) Release(&CreateNewInstance());
}

engine::GameObject& MovementTextPool::Get() {
    while (!_pool.empty()) {
        engine::GameObject* go = _pool.front().get();
        _pool.pop_front();
        // An idle text can only vanish with its root or by an outside destroy; skip it.
        if (!go) continue;
        go->setActive(true);
        return *go;
    }
    engine::GameObject& created = CreateNewInstance();
    created.setActive(true);
    return created;
}

void MovementTextPool::Release(engine::GameObject* go) {
    if (!go || !go->alive()) return;
    go->setActive(false);
    // Moving back to the root detaches the text from the object it floated over, so it no longer
    // depends on that object's life.
    go->transform().setParent(_root.get(), false);
    // Queuing a text twice would hand the same object to two spawns.
    if (std::find(_pool.begin(), _pool.end(), engine::Ref<engine::GameObject>(go)) == _pool.end())
        _pool.emplace_back(go);
}

engine::GameObject& MovementTextPool::CreateNewInstance() {
    engine::GameObject& go = world().createObject(TextObjectName);
    go.transform().setParent(_root.get(), false);
    auto& text = go.addComponent<engine::render::TextMesh>();
    text.font = _font;
    text.fontSize = _textSize;
    text.alignment = engine::render::TextAlignment::MiddleCenter;
    text.color = _textColor;
    text.raycastTarget = false;
    // The animation stays idle until its own Initialize is called.
    go.addComponent<FloatingBillboardText>();
    return go;
}

}  // namespace game
