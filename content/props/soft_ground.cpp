/*
 * Builds a pad from three parts that share one reference, the patch's origin at the centre of the
 * pad's top: a grid mesh that the deformer bends, a solid box hanging below it, and four bars that
 * frame it. Reading replaces each out-of-range number with its default, so the grid and the
 * deformer get usable values even from a faulty entry. The collider keeps its shape while the mesh
 * dents, so what bodies stand on stays flat.
 */
#include "content/props/soft_ground.h"

#include <utility>

#include "content/layers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/props/ground_deformer.h"

namespace content {
namespace {

using engine::data::formatNumber;

constexpr int kMaxCells = 256;      // per side: 66049 vertices at most
constexpr float kRimWidth = 0.08f;  // the frame around the pad's top

// Both ends count: 1 and 256 pass, while 0 and 257 are reported and give the fallback. The upper
// limit bounds the vertex count, which is (columns + 1) * (rows + 1).
int readCells(const engine::data::JsonObject& entry, std::string_view field, int fallback) {
    const std::int32_t cells = entry.get(field, static_cast<std::int32_t>(fallback));
    if (cells >= 1 && cells <= kMaxCells) return cells;
    entry.error(field, "must be a whole number from 1 to " + std::to_string(kMaxCells) + ", got " +
                           std::to_string(cells));
    return fallback;
}

}  // namespace

SoftGroundProp readSoftGround(const engine::data::JsonObject& entry) {
    entry.allowOnly({"type", "name", "position", "rotation", "size", "columns", "rows", "layer",
                     "color", "texture", "radius", "depth", "deformSpeed", "restoreSpeed",
                     "normalUpdateInterval"});
    SoftGroundProp prop;
    prop.name = entry.get("name", prop.name);
    prop.placement = readPlacement(entry, prop.placement);
    prop.columns = readCells(entry, "columns", prop.columns);
    prop.rows = readCells(entry, "rows", prop.rows);
    static const std::vector<std::string_view> layers = gameLayerNames().names();
    prop.layer = entry.getChoice("layer", prop.layer, layers);
    // The empty string is listed as a choice of its own and leaves the pad in its plain colour.
    prop.texture = entry.getChoice("texture", prop.texture, {"", "checker"});
    prop.radius = entry.get("radius", prop.radius);
    // Negated so that NaN is rejected along with 0 and negative numbers; the default is then taken
    // from a fresh prop, since this field already holds the bad value.
    if (!(prop.radius > 0)) {
        entry.error("radius", "must be above 0, got " + formatNumber(prop.radius));
        prop.radius = SoftGroundProp{}.radius;
    }
    prop.depth = readNonNegative(entry, "depth", prop.depth);
    prop.deformSpeed = readNonNegative(entry, "deformSpeed", prop.deformSpeed);
    prop.restoreSpeed = readNonNegative(entry, "restoreSpeed", prop.restoreSpeed);
    prop.normalUpdateInterval =
        entry.get("normalUpdateInterval", static_cast<std::int32_t>(prop.normalUpdateInterval));
    if (prop.normalUpdateInterval < 1) {
        entry.error("normalUpdateInterval",
                    "must be at least 1, got " + std::to_string(prop.normalUpdateInterval));
        prop.normalUpdateInterval = SoftGroundProp{}.normalUpdateInterval;
    }
    return prop;
}

engine::GameObject& buildSoftGround(engine::World& world, engine::GameObject& courseRoot,
                                    const SoftGroundProp& prop) {
    using engine::render::Material;
    using engine::render::Mesh;
    engine::GameObject& patch = createPropObject(world, courseRoot, prop.name, prop.placement);
    // The reader checked the name against the game's list, but the number comes from this world's
    // own table, which may lack it; the pad is then still built.
    if (const int layer = engine::physics::layerNames(world).nameToLayer(prop.layer); layer >= 0)
        patch.setLayer(layer);
    else
        engine::log::error("soft ground \"" + prop.name + "\": layer \"" + prop.layer +
                           "\" is not named in this world; left on Default");

    const engine::Vec3 size = prop.placement.size;
    const float width = size.x, thickness = size.y, length = size.z;
    auto& renderer = patch.addComponent<engine::render::MeshRenderer>();
    // Built as the renderer's own mesh, so the deformer that takes it over copies nothing.
    renderer.ownMesh() = std::move(*Mesh::grid(prop.columns, prop.rows, width, length));
    renderer.material = Material::make(prop.placement.color);
    if (prop.texture == "checker") {
        static const auto checker = engine::render::Texture::checker();
        renderer.material->texture = checker;
        // One repeat covers 4 units, so a 4 by 4 pad gets the scale 1 by 1 and an 8 by 4 pad 2 by
        // 1: a larger pad shows more cells, not bigger ones.
        renderer.material->textureScale = {width / 4.0f, length / 4.0f};  // cells of half a metre
    }
    // The pad as one solid block, rim included; its top is the patch's rest surface.
    auto& collider = patch.addComponent<engine::physics::BoxCollider>();
    // A 4 by 4 pad gets a box 4.16 wide and long, so the rim can be stood on although its bars
    // have no colliders.
    collider.size = {width + 2 * kRimWidth, thickness, length + 2 * kRimWidth};
    // Half the thickness down puts the box's top at height 0, level with the grid at rest; at a
    // thickness of 0.25 it reaches from -0.25 to 0.
    collider.center = {0, -thickness / 2, 0};
    // Added after the renderer has its grid, as the deformer works on that mesh.
    patch.addConfiguredComponent<game::GroundDeformer>([&](game::GroundDeformer& deformer) {
        deformer.radius = prop.radius;
        deformer.depth = prop.depth;
        deformer.deformSpeed = prop.deformSpeed;
        deformer.restoreSpeed = prop.restoreSpeed;
        deformer.normalUpdateInterval = prop.normalUpdateInterval;
    });

    // The rim: four thin bars around the top, so the pad reads as a cushion in a frame and its
    // sunken edge never shows what is under it.
    const engine::Color color = prop.placement.color;
    // The pad's colour darkened to 55 percent, so a red of 0.9 becomes 0.495; alpha is fixed at 1
    // whatever the pad's own alpha.
    const engine::Color rimColor{color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, 1};
    // Shared by the four bars, so changing it through one of them changes them all.
    const auto rimMaterial = Material::make(rimColor);
    // For a width of 4 this is 2 + 0.04 = 2.04, so the bar runs from 2 to 2.08, from the grid's
    // edge to the collider's. The two bars across z include the corners and those across x stop
    // short of them, so none overlap.
    const float outerX = width / 2 + kRimWidth / 2, outerZ = length / 2 + kRimWidth / 2;
    const struct {
        engine::Vec3 centre, size;
    } bars[] = {
        {{0, 0, outerZ}, {width + 2 * kRimWidth, thickness, kRimWidth}},
        {{0, 0, -outerZ}, {width + 2 * kRimWidth, thickness, kRimWidth}},
        {{outerX, 0, 0}, {kRimWidth, thickness, length}},
        {{-outerX, 0, 0}, {kRimWidth, thickness, length}},
    };
    for (const auto& bar : bars) {
        // The four bars get the same name, so a name alone can't tell them apart.
        auto& rim = world.createObject(prop.name + "Rim");
        rim.transform().setParent(&patch.transform(), false);
        // The table holds the centres at height 0; lowering them by half the thickness brings the
        // bars' tops level with the pad's surface.
        rim.transform().setLocalPosition(bar.centre + engine::Vec3{0, -thickness / 2, 0});
        auto& rimRenderer = rim.addComponent<engine::render::MeshRenderer>();
        rimRenderer.mesh = Mesh::box(bar.size);
        rimRenderer.material = rimMaterial;
    }
    return patch;
}

}  // namespace content
