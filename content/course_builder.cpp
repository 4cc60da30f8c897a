/*
 * Builds the scene objects for a CourseLayout under one root. Blocks are made here, with a
 * collider, a renderer and, where the data asks for them, a body and an explosion trigger; props
 * go to their own build functions. Each object is also filed by entry name as it is made. Sliding
 * hurdles are built last and get their named targets in a final pass, when the name table is
 * complete.
 */
#include "content/course_builder.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/layers.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/knockout/hurdle_explosion_trigger.h"

namespace content {
namespace {

using engine::render::Material;
using engine::render::Mesh;
using engine::render::Texture;

// Each call makes a new material, so a block's colour and texture scale don't affect its
// neighbours. The textures are static: each is created the first time a block needs it and then
// shared.
engine::render::MaterialRef materialFor(const CourseBlock& block) {
    auto material = Material::make(block.color);
    if (block.texture == "checker") {
        static const auto checker = Texture::checker();
        // A block 16 wide and 4 deep gets a scale of {2, 0.5}, so the cells stay the same size on
        // both.
        material->texture = checker;
        // One checker cell per metre or so, whatever the block's size.
        material->textureScale = {block.size.x / 8.0f, block.size.z / 8.0f};
    } else if (block.texture == "arrows") {
        static const auto arrows = Texture::arrowStrip();
        material->texture = arrows;
        // Repeats along the length in proportion to the width: a strip 2 wide and 10 long gets {1,
        // 5}, which keeps the arrows from stretching.
        material->textureScale = {1.0f, block.size.z / block.size.x};
    }
    return material;
}

void addShape(engine::GameObject& object, const CourseBlock& block) {
    auto& renderer = object.addComponent<engine::render::MeshRenderer>();
    renderer.material = materialFor(block);
    // Only blocks with mass, the ones that get a Rigidbody, cast a shadow.
    renderer.castShadow = block.mass > 0;
    // Collider and mesh are built from the same numbers so that what is seen matches what is hit.
    // For round shapes size.x is a diameter and is halved: 3 gives a radius of 1.5. A new
    // BlockShape needs its own case, or its object ends up with neither mesh nor collider.
    switch (block.shape) {
        case BlockShape::Box: {
            auto& collider = object.addComponent<engine::physics::BoxCollider>();
            collider.size = block.size;
            collider.isTrigger = block.trigger;
            renderer.mesh = Mesh::box(block.size);
            break;
        }
        case BlockShape::Sphere: {
            auto& collider = object.addComponent<engine::physics::SphereCollider>();
            collider.radius = block.size.x / 2;
            collider.isTrigger = block.trigger;
            renderer.mesh = Mesh::sphere(block.size.x / 2);
            break;
        }
        case BlockShape::Capsule: {
            auto& collider = object.addComponent<engine::physics::CapsuleCollider>();
            collider.radius = block.size.x / 2;
            collider.height = block.size.y;
            collider.isTrigger = block.trigger;
            renderer.mesh = Mesh::capsule(block.size.x / 2, block.size.y);
            break;
        }
    }
}

}  // namespace

engine::GameObject& buildCourse(engine::World& world, const CourseLayout& layout) {
    const engine::physics::LayerNames& layers = engine::physics::layerNames(world);
    auto& root = world.createObject("Course");
    // The object of every named entry, the first of a name (sliding hurdles' targets).
    std::unordered_map<std::string, engine::GameObject*> entries;
    // try_emplace leaves an existing name alone, so the build order settles duplicates: blocks win
    // over props, and sliding hurdles come last.
    auto keep = [&entries](const std::string& name, engine::GameObject& object) {
        entries.try_emplace(name, &object);
    };
    for (const CourseBlock& block : layout.blocks) {
        auto& object = world.createObject(block.name);
        keep(block.name, object);
        object.transform().setParent(&root.transform(), false);
        object.transform().setLocalPosition(block.position);
        object.transform().setLocalEulerAngles(block.rotation);
        // An unknown layer name is logged and the block is still built.
        if (const int layer = layers.nameToLayer(block.layer); layer >= 0)
            object.setLayer(layer);
        else
            engine::log::error("course block \"" + block.name + "\": layer \"" + block.layer +
                               "\" is not named in this world; left on Default");
        if (!block.tag.empty()) object.setTag(block.tag);
        addShape(object, block);
        if (block.mass > 0) object.addComponent<engine::physics::Rigidbody>().mass = block.mass;
        if (block.explosionTrigger)
            object.addComponent<game::HurdleExplosionTrigger>().disableAfterTrigger =
                block.disableAfterTrigger;
    }
    for (const RunMachineProp& prop : layout.runMachines)
        keep(prop.name, buildRunMachine(world, root, prop));
    for (const KeyboardKeyProp& prop : layout.keyboardKeys)
        keep(prop.name, buildKeyboardKey(world, root, prop));
    for (const ArrowStripProp& prop : layout.arrowStrips)
        keep(prop.name, buildArrowStrip(world, root, prop));
    for (const SoftGroundProp& prop : layout.softGrounds)
        keep(prop.name, buildSoftGround(world, root, prop));
    for (const WanderersProp& prop : layout.wanderers)
        keep(prop.name, buildWanderers(world, root, prop));
    // Pairs each hurdle with its data for the pass below. The pointers into the layout hold
    // because the layout is not changed during the build.
    std::vector<std::pair<const SlidingHurdleProp*, engine::GameObject*>> hurdles;
    for (const SlidingHurdleProp& prop : layout.slidingHurdles) {
        auto& hurdle = buildSlidingHurdle(world, root, prop);
        keep(prop.name, hurdle);
        hurdles.emplace_back(&prop, &hurdle);
    }
    // Targets last: a hurdle may slide to any entry, another hurdle included.
    for (const auto& [prop, hurdle] : hurdles) {
        const auto found = entries.find(prop->targetEntry);
        // A hurdle with a targetPoint ignores its targetEntry here, and a name that isn't in the
        // table leaves the target unset.
        if (!prop->targetPoint && found != entries.end())
            setSlidingHurdleTarget(*hurdle, found->second->transform());
    }
    return root;
}

}  // namespace content
