#pragma once
// Course prop "softGround": a pad whose top dents under the character and under bodies that land
// on it, and springs back (GroundDeformer on a grid mesh, with a box collider for the pad).
//
//   {"type": "softGround", "name": "SoftStart", "position": [0, 0.24, -3.6], "size": [4, 0.24, 4],
//    "columns": 32, "rows": 32, "color": [0.95, 0.82, 0.55], "texture": "checker", "depth": 0.22}
//
// position: the centre of the pad's top at rest; size: width (x), thickness (y: the pad stands
// that high on what is below it) and length (z); columns and rows: grid quads along x and z
// (1 to 256 each). The dent's settings (radius, depth, deformSpeed, restoreSpeed,
// normalUpdateInterval) default to the patch component's own.
#include <string>

#include "content/props/prop_fields.h"

namespace content {

struct SoftGroundProp {
    std::string name = "SoftGround";
    PropPlacement placement{.size = {4, 0.25f, 4}, .color = {0.9f, 0.8f, 0.55f, 1}};
    int columns = 32;
    int rows = 32;
    std::string layer = "Ground";
    std::string texture;  // "" or "checker"
    float radius = 1.5f;
    float depth = 0.3f;
    float deformSpeed = 10;
    float restoreSpeed = 5;
    int normalUpdateInterval = 5;
};

SoftGroundProp readSoftGround(const engine::data::JsonObject& entry);
// The patch under the course root: a grid mesh that deforms, a box collider as deep as the pad
// (its top is the grid's rest surface) and a thin rim around it.
engine::GameObject& buildSoftGround(engine::World& world, engine::GameObject& courseRoot,
                                    const SoftGroundProp& prop);

}  // namespace content
