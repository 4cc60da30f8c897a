#pragma once
// An arrow strip whose main texture scrolls sideways without end: every frame the horizontal
// offset falls by speed x frame time. The offset is never wrapped (the texture repeats), and it
// goes to the renderer's own material copy, so strips sharing a material scroll independently.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/render/mesh_renderer.h"

namespace game {

class ArrowScroller : public engine::Component {
public:
    static constexpr const char* TextureProperty = "_MainTex";

    float speed = 1;  // texture units per second

    engine::Ref<engine::render::MeshRenderer> rend;  // the object's own renderer
    float offsetX = 0;

    void Start() override;

private:
    engine::Routine ScrollTexture();
};

}  // namespace game
