#include "content/course.h"

#include "engine/data/json_reader.h"
#include "engine/physics/layers.h"

namespace content {
namespace {

using engine::data::JsonObject;
using engine::data::JsonReader;

std::optional<BlockShape> shapeNamed(const std::string& name) {
    if (name == "box") return BlockShape::Box;
    if (name == "sphere") return BlockShape::Sphere;
    if (name == "capsule") return BlockShape::Capsule;
    return std::nullopt;
}

CourseBlock readBlock(JsonObject& entry) {
    entry.allowOnly({"name", "shape", "position", "rotation", "size", "layer", "tag", "color", "texture",
                     "mass", "trigger"});
    CourseBlock block;
    block.name = entry.get<std::string>("name", block.name);
    entry.relabel(entry.label() + " (" + block.name + ")");
    const std::string shape = entry.get<std::string>("shape", "box");
    if (auto s = shapeNamed(shape)) block.shape = *s;
    else entry.error("shape", "unknown shape \"" + shape + "\" (known: box, sphere, capsule)");
    block.position = entry.get("position", block.position);
    block.rotation = entry.get("rotation", block.rotation);
    block.size = entry.get("size", block.size);
    if (block.size.x <= 0 || block.size.y <= 0 || block.size.z <= 0) entry.error("size", "every side must be above 0");
    block.layer = entry.get("layer", block.layer);
    if (engine::physics::Layers::nameToLayer(block.layer) < 0)
        entry.error("layer", "unknown layer \"" + block.layer + "\"");
    block.tag = entry.get("tag", block.tag);
    block.color = entry.get("color", block.color);
    block.texture = entry.get("texture", block.texture);
    if (block.texture != "" && block.texture != "checker" && block.texture != "arrows")
        entry.error("texture", "unknown texture \"" + block.texture + "\" (known: checker, arrows)");
    block.mass = entry.get("mass", block.mass);
    if (block.mass < 0) entry.error("mass", "must be 0 (static) or above");
    block.trigger = entry.get("trigger", block.trigger);
    return block;
}

std::optional<CourseLayout> readLayout(JsonReader& reader, const engine::data::Json& document) {
    JsonObject root(reader, document, "");
    root.allowOnly({"start", "blocks", "autoplayRoute", "autoplayJumpAt"});
    CourseLayout layout;
    if (const auto* start = root.raw("start")) {
        JsonObject s(reader, *start, "start");
        s.allowOnly({"position", "yaw"});
        layout.startPosition = s.get("position", layout.startPosition);
        layout.startYaw = s.get("yaw", layout.startYaw);
    }
    if (!root.has("blocks")) root.error("blocks", "missing");
    for (JsonObject& entry : root.objects("blocks"))
        if (entry.valid()) layout.blocks.push_back(readBlock(entry));
    if (const auto* route = root.raw("autoplayRoute")) {
        if (!route->is_array()) root.error("autoplayRoute", "expected an array of [x, z] points");
        else
            for (std::size_t i = 0; i < route->size(); ++i) {
                const auto& p = (*route)[i];
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                    root.error("autoplayRoute", "point " + std::to_string(i) + ": expected [x, z], got " +
                                                    engine::data::describe(p));
                    continue;
                }
                layout.autoplayRoute.push_back({p[0].get<float>(), p[1].get<float>()});
            }
    }
    if (const auto* jumps = root.raw("autoplayJumpAt")) {
        if (!jumps->is_array()) root.error("autoplayJumpAt", "expected an array of route point indices");
        else
            for (const auto& j : *jumps) {
                if (!j.is_number_integer() || j.get<int>() < 0 ||
                    j.get<std::size_t>() >= layout.autoplayRoute.size()) {
                    root.error("autoplayJumpAt", "not a route point index: " + engine::data::describe(j));
                    continue;
                }
                layout.autoplayJumpAt.push_back(j.get<int>());
            }
    }
    if (reader.failed()) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<CourseLayout> loadCourse(const std::filesystem::path& path) {
    JsonReader reader(path.string());
    auto document = reader.parseFile(path);
    if (!document) return std::nullopt;
    return readLayout(reader, *document);
}

std::optional<CourseLayout> parseCourse(std::string_view json, const std::string& sourceName) {
    JsonReader reader(sourceName);
    auto document = reader.parse(json);
    if (!document) return std::nullopt;
    return readLayout(reader, *document);
}

}  // namespace content
