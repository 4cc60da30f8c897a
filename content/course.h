#pragma once
// The course layout: designer data read from content/course.json. Plain values only; the
// course builder turns them into scene objects.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/props/arrow_strip.h"
#include "content/props/keyboard_key.h"
#include "content/props/run_machine.h"
#include "content/props/sliding_hurdle.h"
#include "content/props/soft_ground.h"
#include "content/props/wanderers.h"
#include "engine/math/math.h"

namespace content {

enum class BlockShape { Box, Sphere, Capsule };

struct CourseBlock {
    std::string name = "Block";
    BlockShape shape = BlockShape::Box;
    engine::Vec3 position{0};
    engine::Vec3 rotation{0};  // Euler angles in degrees (pitch, yaw, roll)
    engine::Vec3 size{1};      // box size; sphere: x is the diameter; capsule: x diameter, y height
    std::string layer = "Ground";
    std::string tag;
    engine::Color color{0.8f, 0.8f, 0.8f, 1};
    std::string texture;  // "", "checker" or "arrows"
    float mass = 0;       // 0: static; above 0: a dynamic body
    bool trigger = false;
    // A hurdle that knocks out whatever character enters its trigger volume (tag or not), and
    // whether it then switches itself off.
    bool explosionTrigger = false;
    bool disableAfterTrigger = false;
};

struct CourseLayout {
    engine::Vec3 startPosition{0};
    float startYaw = 0;
    std::vector<CourseBlock> blocks;
    // The interactive props ("props" in the file), one list per type, each in file order.
    std::vector<RunMachineProp> runMachines;
    std::vector<SlidingHurdleProp> slidingHurdles;
    std::vector<KeyboardKeyProp> keyboardKeys;
    std::vector<ArrowStripProp> arrowStrips;
    std::vector<SoftGroundProp> softGrounds;
    std::vector<WanderersProp> wanderers;
    // Horizontal points (x, z) the autoplay driver walks through, in a loop.
    std::vector<engine::Vec2> autoplayRoute;
    // Where the autoplay driver presses jump: route point indices reached just before an obstacle.
    std::vector<int> autoplayJumpAt;
};

// Reads and validates a course file; nullopt after logging every problem (file, entry, field).
std::optional<CourseLayout> loadCourse(const std::filesystem::path& path);
std::optional<CourseLayout> parseCourse(std::string_view json, const std::string& sourceName);

}  // namespace content
