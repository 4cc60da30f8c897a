#pragma once
// One frame's draw list: everything a backend needs, gathered from the scene by the RenderSystem.
// Plain data; backends read it and never touch scene objects.
#include <vector>

#include "engine/math/math.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine::render {

// Light and fog of the scene.
struct Environment {
    Vec3 lightDirection = glm::normalize(Vec3{-0.3f, -1.0f, 0.45f});  // the way the light travels
    Color lightColor{1, 0.96f, 0.9f, 1};
    float lightIntensity = 1;
    Color ambient{0.42f, 0.45f, 0.52f, 1};
    bool fog = true;
    Color fogColor{0.55f, 0.70f, 0.86f, 1};  // the default sky, so far things fade into it
    float fogStart = 40;                     // linear fog, in world units from the camera
    float fogEnd = 160;
};

struct MeshDraw {
    MeshRef mesh;
    MaterialRef material;
    Mat4 model{1};
    float distance = 0;  // from the camera, for sorting blended surfaces
};

struct TextDraw {
    FontRef font;
    std::vector<GlyphQuad> quads;  // line units
    Mat4 model{1};                 // line units to world (includes the line height)
    Color color;
    float distance = 0;
};

// A soft dark disc on the ground under an object.
struct ShadowDraw {
    Vec3 center{0};
    Vec3 normal{0, 1, 0};
    float radius = 0.5f;
    float strength = 0.5f;  // darkening at the centre, 0..1
};

// A textured, tinted rectangle in screen pixels (origin bottom-left, y up), drawn in list order
// over the scene. uvMin is sampled at the min (lower-left) corner, uvMax at the max corner.
struct ScreenQuad {
    Vec2 min{0}, max{0};
    Vec2 uvMin{0}, uvMax{1};
    Color color;
    std::shared_ptr<const Texture> texture;  // null: plain colour
};

struct Frame {
    Vec2 screenSize{1920, 1080};
    bool hasCamera = false;  // without one only the background and the screen quads are drawn
    // The share of the screen's resolution the 3D scene is drawn at, then stretched to fill it;
    // the screen quads (the UI) are always drawn at full resolution.
    float sceneResolution = 1;
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 cameraPosition{0};
    Color background{0, 0, 0, 1};
    Environment environment;
    std::vector<MeshDraw> opaque;       // front to back
    std::vector<MeshDraw> transparent;  // back to front
    std::vector<ShadowDraw> shadows;
    std::vector<TextDraw> texts;     // back to front
    std::vector<ScreenQuad> screen;  // in draw order

    std::size_t drawCount() const {
        return opaque.size() + transparent.size() + shadows.size() + texts.size() + screen.size();
    }
};

}  // namespace engine::render
