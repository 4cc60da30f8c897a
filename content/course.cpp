/*
 * Turns course JSON into a CourseLayout. Both entry points fill a JsonReader and pass it to
 * readCourse, which reads the start, the blocks, the props and the autoplay data in that order.
 * Problems are reported on the entry they belong to and reading carries on, so one run can show
 * many mistakes; the reader's finish call at the end decides whether the layout is returned.
 * References between entries are checked only after all the names have been collected.
 */
#include "content/course.h"

#include <array>

#include "content/layers.h"
#include "engine/data/json_reader.h"

namespace content {
namespace {

using engine::data::JsonObject;
using engine::data::JsonReader;

// The two arrays run in parallel: a name and its shape share an index, so "sphere" at 1 gives
// BlockShape::Sphere at 1. Add or reorder entries in both together.
constexpr std::array<std::string_view, 3> kShapeNames{"box", "sphere", "capsule"};
constexpr std::array<BlockShape, 3> kShapes{BlockShape::Box, BlockShape::Sphere,
                                            BlockShape::Capsule};

// The named collision layers, in layer order.
const std::vector<std::string_view>& layerNames() {
    // Filled on the first call and kept for the whole run, so the returned reference stays valid
    // for callers.
    static const std::vector<std::string_view> names = gameLayerNames().names();
    return names;
}

// Each field is read with the block's current value as its fallback, so the defaults live in
// CourseBlock alone. A new field must also join the allowOnly list.
CourseBlock readBlock(const JsonObject& entry) {
    entry.allowOnly({"name", "shape", "position", "rotation", "size", "layer", "tag", "color",
                     "texture", "mass", "trigger", "explosionTrigger", "disableAfterTrigger"});
    CourseBlock block;
    block.name = entry.get("name", block.name);
    const std::string shape = entry.getChoice("shape", "box", kShapeNames);
    for (std::size_t i = 0; i < kShapeNames.size(); ++i)
        if (kShapeNames[i] == shape) block.shape = kShapes[i];
    block.position = entry.get("position", block.position);
    block.rotation = entry.get("rotation", block.rotation);
    if (entry.has("size")) {
        const engine::Vec3 size = entry.get("size", block.size);
        // One bad side rejects the whole size: {2, 0, 1} is reported and the block keeps its
        // default of 1 on each side. The builder divides by size.x for the arrow texture, so zero
        // must not get through.
        if (size.x > 0 && size.y > 0 && size.z > 0) {
            block.size = size;
        } else {
            entry.error("size", "every side must be above 0, got " +
                                    engine::data::describe(*entry.raw("size")));
        }
    }
    block.layer = entry.getChoice("layer", block.layer, layerNames());
    block.tag = entry.get("tag", block.tag);
    block.color = entry.get("color", block.color);
    block.texture = entry.getChoice("texture", block.texture, {"", "checker", "arrows"});
    block.mass = entry.get("mass", block.mass);
    // A negative mass is reported and then set to 0, so -5 leaves a static block while the rest of
    // the entry is still read.
    if (block.mass < 0) {
        entry.error("mass",
                    "must be 0 (static) or above, got " + engine::data::formatNumber(block.mass));
        block.mass = 0;
    }
    block.trigger = entry.get("trigger", block.trigger);
    block.explosionTrigger = entry.get("explosionTrigger", block.explosionTrigger);
    // The flags depend on each other in a chain: disableAfterTrigger needs explosionTrigger, which
    // needs trigger. A broken link is reported but the values are left as read.
    if (block.explosionTrigger && !block.trigger)
        entry.error("explosionTrigger",
                    "needs \"trigger\": true (it acts on what enters the volume)");
    block.disableAfterTrigger = entry.get("disableAfterTrigger", block.disableAfterTrigger);
    if (block.disableAfterTrigger && !block.explosionTrigger)
        entry.error("disableAfterTrigger",
                    "applies only to a block with \"explosionTrigger\": true");
    return block;
}

// These names must match the branches in readProp. A type listed only here would pass the check
// there and then add nothing to the layout.
constexpr std::array<std::string_view, 6> kPropTypes{"runMachine", "slidingHurdle", "keyboardKey",
                                                     "arrowStrip", "softGround",    "wanderers"};

// Reads one entry of "props" into its type's list. A sliding hurdle is also kept with its entry,
// so its target can be checked once every entry's name is known.
void readProp(const JsonObject& entry, CourseLayout& layout,
              std::vector<JsonObject>& hurdleEntries) {
    // Without a type there is no telling which fields to expect, so the entry is reported once and
    // left unread.
    if (!entry.has("type")) {
        entry.error("", "missing field \"type\"");
        return;
    }
    const std::string type = entry.getChoice("type", "", kPropTypes);
    if (type == "runMachine") {
        layout.runMachines.push_back(readRunMachine(entry));
    } else if (type == "slidingHurdle") {
        layout.slidingHurdles.push_back(readSlidingHurdle(entry));
        // Pushed together with the hurdle itself, so index i means the same hurdle in both lists;
        // readCourse relies on that when it checks targets.
        hurdleEntries.push_back(entry);
    } else if (type == "keyboardKey") {
        layout.keyboardKeys.push_back(readKeyboardKey(entry));
    } else if (type == "arrowStrip") {
        layout.arrowStrips.push_back(readArrowStrip(entry));
    } else if (type == "softGround") {
        layout.softGrounds.push_back(readSoftGround(entry));
    } else if (type == "wanderers") {
        layout.wanderers.push_back(readWanderers(entry));
    }
}

// The names of every block and prop entry, for references between entries.
std::vector<std::string> entryNames(const CourseLayout& layout) {
    std::vector<std::string> names;
    for (const CourseBlock& block : layout.blocks) names.push_back(block.name);
    for (const RunMachineProp& prop : layout.runMachines) names.push_back(prop.name);
    for (const SlidingHurdleProp& prop : layout.slidingHurdles) names.push_back(prop.name);
    for (const KeyboardKeyProp& prop : layout.keyboardKeys) names.push_back(prop.name);
    for (const ArrowStripProp& prop : layout.arrowStrips) names.push_back(prop.name);
    for (const SoftGroundProp& prop : layout.softGrounds) names.push_back(prop.name);
    for (const WanderersProp& prop : layout.wanderers) names.push_back(prop.name);
    return names;
}

// Reads whatever the reader parsed; every problem is logged, then the load succeeds or not.
std::optional<CourseLayout> readCourse(JsonReader& reader) {
    // The names are gathered after both blocks and props are read, since a hurdle may name an
    // entry that comes later in the file.
    const JsonObject root = reader.root();
    root.allowOnly({"start", "blocks", "props", "autoplayRoute", "autoplayJumpAt"});
    CourseLayout layout;
    const JsonObject start = root.object("start");
    start.allowOnly({"position", "yaw"});
    layout.startPosition = start.get("position", layout.startPosition);
    layout.startYaw = start.get("yaw", layout.startYaw);
    for (const JsonObject& entry : root.objects("blocks", {.nameField = "name"}))
        layout.blocks.push_back(readBlock(entry));
    std::vector<JsonObject> hurdleEntries;
    for (const JsonObject& entry : root.objects("props", {.nameField = "name", .required = false}))
        readProp(entry, layout, hurdleEntries);
    const std::vector<std::string> names = entryNames(layout);
    for (std::size_t i = 0; i < hurdleEntries.size(); ++i)
        checkSlidingHurdleTarget(hurdleEntries[i], layout.slidingHurdles[i], names);
    layout.autoplayRoute = root.list<engine::Vec2>("autoplayRoute");
    // The size is taken after the route is read and copied into the check below. With 4 route
    // points the valid jump indices are 0 to 3, and 4 is refused; with an empty route every index
    // is refused. Negative numbers are turned away before the cast to an unsigned type.
    const std::size_t routePoints = layout.autoplayRoute.size();
    layout.autoplayJumpAt = root.list<std::int32_t>(
        "autoplayJumpAt", [routePoints](const std::int32_t& index) -> std::string {
            if (index >= 0 && static_cast<std::size_t>(index) < routePoints) return "";
            return std::to_string(index) + " is not a route point index (the route has " +
                   std::to_string(routePoints) + " points)";
        });
    // The layout may hold fallback values where fields were wrong, so it is dropped as a whole
    // when finish reports failure.
    if (!reader.finish("course layout")) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<CourseLayout> loadCourse(const std::filesystem::path& path) {
    JsonReader reader(path.string());
    reader.readFile(path);
    return readCourse(reader);
}

// Takes the same path as loadCourse but from text in memory; sourceName stands where the file path
// would.
std::optional<CourseLayout> parseCourse(std::string_view json, const std::string& sourceName) {
    JsonReader reader(sourceName);
    reader.read(json);
    return readCourse(reader);
}

}  // namespace content
