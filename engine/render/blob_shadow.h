#pragma once
// One soft round shadow under an object made of many meshes (a character and its rig), cast from
// the object's own position (its feet) onto whatever the render system's ground probe finds below.
// Like a MeshRenderer's castShadow, the blob shrinks and fades as the object rises, so a jump reads
// in depth. Drawn while enabled and active.
#include "engine/core/component.h"

namespace engine::render {

class BlobShadow : public Component {
public:
    float radius = 0.45f;     // on the ground, while the object stands on it
    float strength = 0.55f;   // darkening at the centre, 0..1, while standing
    float fadeHeight = 3.0f;  // height above the ground at which the shadow is gone
};

}  // namespace engine::render
