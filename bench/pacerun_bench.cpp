// pacerun-bench: the game scene workload that ../shared/peer-bench/godot mirrors in Godot 3, built
// from the game's own pieces and stepped headless at fixed 1/60 s frames, as fast as it goes.
//
//   ground      a static box 100 x 1 x 100 m, top at y = 0, and 40 static boxes kept clear of the
//               path (half extents 0.5..1.5 m, centres in +-30 m, random yaw)
//   player      the real character (rig, motor, input, animator, knock-out component), its
//               gamepad stick steered round a figure eight of two tangent 10 m circles centred
//               at (+-10, 0); level speed 6, so it walks at 6 m/s
//   wanderers   --npcs characters between 8 waypoints in +-25 m (the course's "wanderers" prop)
//   patches     --patches soft ground patches of --grid x --grid vertices, 8 m square, centred
//               on the path at arc lengths (k + 0.5) L / M (the course's "softGround" prop)
//   hurdles     8 sliding hurdles 0.3 x 0.8 x 2.4 m crossing the path 8 m at 5 m/s, phases 0.2 s
//               apart (the course's "slidingHurdle" prop); they do not knock the character out
//               here, so every run walks the whole path
//   HUD         the game's canvas, the progress manager and the floating texts of the earning
//               tick (every 0.2 s of walking)
//
// It prints detail lines and then one line:
//   pacerun-bench frames=F npcs=N patches=M grid=G median_ms=.. p95_ms=.. mean_ms=..
//   startup_ms=.. peak_rss_mb=.. allocs_per_frame=..
// startup_ms: process start (--launch-ms, the launcher's wall clock in ms since the epoch, else
// this binary's first static initialiser) to the start of the first frame. allocs_per_frame:
// operator new calls per steady frame without an award (frames of the second lap on, or of the
// run's second half when it is shorter), counted by the global operator new replaced below.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/engine_setup.h"
#include "app/run_options.h"
#include "bench/percentile.h"
#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/knockout/hurdle_explosion_trigger.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "game/props/butter_hurdle_movement.h"
#include "game/props/ground_deformer.h"
#include "game/props/waypoint_follower.h"

// ---- allocation counter: every operator new of this process counts ----
namespace {
std::atomic<std::uint64_t> gAllocations{0};

void* countedAlloc(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* countedAlignedAlloc(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto alignment = static_cast<std::size_t>(align);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc(alignment, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return countedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) {
    return countedAlignedAlloc(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vec2;
using engine::Vec3;

// Taken as early as this binary runs its own code, when no launch time is given.
const Clock::time_point gProcessStart = Clock::now();

constexpr float kPi = 3.14159265358979f;
constexpr float kPathRadius = 10;
constexpr float kPathLength = 4 * kPi * kPathRadius;
constexpr float kLookAhead = 1.5f;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kObstacles = 40;
constexpr int kWaypoints = 8;
constexpr int kHurdles = 8;
constexpr float kHurdleSpeed = 5;
constexpr float kHurdleHalfTravel = 4;
constexpr float kPatchSize = 8;
constexpr float kRadToDeg = 57.29577951308232f;

struct Options {
    int npcs = 20;
    int patches = 6;
    int grid = 64;
    long frames = 3000;
    std::uint64_t seed = 12345;
    double launchMs = 0;  // wall clock ms since the epoch at launch; 0: unknown
};

// The figure eight: the left circle anticlockwise from the origin, then the right one.
Vec3 pathPoint(float s) {
    s = std::fmod(std::fmod(s, kPathLength) + kPathLength, kPathLength);
    const float half = 2 * kPi * kPathRadius;
    if (s < half) {
        const float th = s / kPathRadius;
        return {-kPathRadius + kPathRadius * std::cos(th), 0, kPathRadius * std::sin(th)};
    }
    const float ph = kPi - (s - half) / kPathRadius;
    return {kPathRadius + kPathRadius * std::cos(ph), 0, kPathRadius * std::sin(ph)};
}

Vec3 pathTangent(float s) {
    s = std::fmod(std::fmod(s, kPathLength) + kPathLength, kPathLength);
    const float half = 2 * kPi * kPathRadius;
    if (s < half) {
        const float th = s / kPathRadius;
        return {-std::sin(th), 0, std::cos(th)};
    }
    const float ph = kPi - (s - half) / kPathRadius;
    return {std::sin(ph), 0, -std::cos(ph)};
}

float pathDistance(Vec3 p) {
    const float a = std::abs(std::hypot(p.x + kPathRadius, p.z) - kPathRadius);
    const float b = std::abs(std::hypot(p.x - kPathRadius, p.z) - kPathRadius);
    return std::min(a, b);
}

content::CourseLayout benchCourse(const Options& o, std::mt19937& rng) {
    auto uniform = [&rng](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    content::CourseLayout course;
    course.startPosition = pathPoint(0);
    course.startYaw = std::atan2(pathTangent(0).x, pathTangent(0).z) * kRadToDeg;

    content::CourseBlock ground;
    ground.name = "Ground";
    ground.position = {0, -0.5f, 0};
    ground.size = {100, 1, 100};
    course.blocks.push_back(ground);
    for (int placed = 0, guard = 0; placed < kObstacles && guard < 100000; ++guard) {
        const Vec3 half{uniform(0.5f, 1.5f), uniform(0.5f, 1.5f), uniform(0.5f, 1.5f)};
        const Vec3 centre{uniform(-30, 30), half.y, uniform(-30, 30)};
        const float yaw = uniform(0, 360);
        if (pathDistance(centre) < 2.5f + std::hypot(half.x, half.z)) continue;
        content::CourseBlock box;
        box.name = "Obstacle" + std::to_string(placed++);
        box.position = centre;
        box.rotation = {0, yaw, 0};
        box.size = half * 2.0f;
        course.blocks.push_back(box);
    }

    content::WanderersProp wanderers;
    wanderers.name = "Wanderers";
    for (int i = 0; i < kWaypoints; ++i) wanderers.waypoints.push_back({uniform(-25, 25), 0, uniform(-25, 25)});
    wanderers.characters = o.npcs;
    wanderers.moveSpeed = 2;
    course.wanderers.push_back(wanderers);

    for (int k = 0; k < o.patches; ++k) {
        content::SoftGroundProp patch;
        patch.name = "Patch" + std::to_string(k);
        patch.placement.position = pathPoint((static_cast<float>(k) + 0.5f) * kPathLength /
                                             static_cast<float>(o.patches));
        patch.placement.size = {kPatchSize, 0.24f, kPatchSize};
        patch.columns = patch.rows = o.grid - 1;
        course.softGrounds.push_back(patch);
    }

    for (int k = 0; k < kHurdles; ++k) {
        const float s = (static_cast<float>(k) + 0.25f) * kPathLength / kHurdles;
        const Vec3 centre = pathPoint(s), tangent = pathTangent(s);
        const Vec3 across{-tangent.z, 0, tangent.x};
        content::SlidingHurdleProp hurdle;
        hurdle.name = "Hurdle" + std::to_string(k);
        // Built part-way along its slide (its phase); its start is moved back once it started.
        const float phase = std::fmod(static_cast<float>(k) * 0.2f,
                                      2 * kHurdleHalfTravel / kHurdleSpeed);
        hurdle.placement.position =
            centre + across * (-kHurdleHalfTravel + kHurdleSpeed * phase) + Vec3{0, 0.45f, 0};
        hurdle.placement.rotation = {0, std::atan2(tangent.x, tangent.z) * kRadToDeg, 0};
        hurdle.placement.size = {0.3f, 0.8f, 2.4f};
        hurdle.targetPoint = centre + across * kHurdleHalfTravel + Vec3{0, 0.45f, 0};
        hurdle.speed = kHurdleSpeed;
        course.slidingHurdles.push_back(hurdle);
    }
    return course;
}

// Steers the stick at the point 1.5 m ahead of the character's projection on the path. The stick
// is camera-relative, as a player's is.
class PathSteering {
public:
    void steer(engine::World& world, engine::Transform& player, const engine::Transform* camera) {
        const Vec3 p = player.position();
        const Vec3 flat{p.x, 0, p.z};
        pathS_ += std::max(0.0f, glm::dot(flat - pathPoint(pathS_), pathTangent(pathS_)));
        pathS_ = std::fmod(pathS_, kPathLength);
        maxPathError_ = std::max(maxPathError_, glm::length(flat - pathPoint(pathS_)));
        const Vec3 to = pathPoint(pathS_ + kLookAhead) - flat;
        const float heading = std::atan2(to.x, to.z) * kRadToDeg;
        const float cameraYaw = camera ? engine::math::eulerYaw(camera->rotation()) : 0.0f;
        const float relative = engine::math::deltaAngle(cameraYaw, heading) / kRadToDeg;
        auto* input = world.system<engine::input::InputSystem>();
        input->gamepadAxis(engine::input::GamepadAxis::LeftX, std::sin(relative));
        input->gamepadAxis(engine::input::GamepadAxis::LeftY, std::cos(relative));
    }
    float maxPathError() const { return maxPathError_; }

private:
    float pathS_ = 0;
    float maxPathError_ = 0;
};

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double wallClockMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int run(const Options& o) {
    engine::log::setStderrEnabled(false);
    std::mt19937 rng(static_cast<std::uint32_t>(o.seed));
    content::GameContent gameContent;
    // One level that is never completed: level speed 6, an award of 10 every earning tick.
    gameContent.levels = std::make_shared<const game::LevelDatabase>(
        std::vector<game::LevelData>{{.levelNumber = 1, .requiredPoints = 2'000'000'000,
                                      .score = 10, .speed = 6}});
    gameContent.course = std::make_shared<const content::CourseLayout>(benchCourse(o, rng));

    app::RunOptions runOptions;
    runOptions.headless = true;
    runOptions.seed = o.seed;
    app::Display headless;
    engine::World world(o.seed);
    app::installSystems(world, runOptions, *gameContent.course, headless);
    world.setBuildList({content::gameScene(gameContent)});
    world.loadSceneNow(0);

    engine::GameObject* player = world.findWithTag("Player");
    engine::GameObject* camera = world.findWithTag("MainCamera");
    auto* manager = game::GameManager::Instance(world);
    if (!player || !manager) {
        std::fprintf(stderr, "pacerun-bench: the scene has no %s\n", player ? "progress manager" : "player");
        return 1;
    }
    // The hurdles only cross the path here: a knock-out would stop the walk.
    const auto triggers = world.enabledComponents<game::HurdleExplosionTrigger>();
    for (auto* trigger : std::vector<game::HurdleExplosionTrigger*>(triggers.begin(), triggers.end()))
        world.destroy(*trigger);

    const long lapFrames = static_cast<long>(kPathLength / 6.0f / kFrameSeconds);
    const long steadyFrom = std::min(lapFrames, o.frames / 2);
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(o.frames));
    PathSteering steering;
    double startupMs = 0;
    std::uint64_t steadyAllocations = 0, awardAllocations = 0;
    long steadyFrames = 0, awardFrames = 0;
    for (long frame = 0; frame < o.frames; ++frame) {
        const auto start = Clock::now();
        if (frame == 0) {
            startupMs = o.launchMs > 0
                            ? wallClockMs() - o.launchMs
                            : std::chrono::duration<double, std::milli>(start - gProcessStart).count();
        }
        const std::uint64_t allocationsBefore = gAllocations.load(std::memory_order_relaxed);
        const std::int32_t pointsBefore = manager->CurrentPoints();
        steering.steer(world, player->transform(), camera ? &camera->transform() : nullptr);
        world.step(kFrameSeconds);
        const auto end = Clock::now();
        if (frame == 0) {
            // Slide the hurdles from their true starts from now on (they were built mid-slide).
            for (auto* hurdle : world.enabledComponents<game::ButterHurdleMovement>())
                if (hurdle->target) {
                    const Vec3 across = hurdle->target->position() - hurdle->startPosition;
                    const float travelled = glm::length(across);
                    if (travelled > 0)
                        hurdle->startPosition = hurdle->target->position() -
                                                across / travelled * (2 * kHurdleHalfTravel);
                }
        }
        frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        const std::uint64_t allocations =
            gAllocations.load(std::memory_order_relaxed) - allocationsBefore;
        if (frame >= steadyFrom) {
            if (manager->CurrentPoints() != pointsBefore) {
                awardAllocations += allocations;
                ++awardFrames;
            } else {
                steadyAllocations += allocations;
                ++steadyFrames;
            }
        }
    }

    double sum = 0;
    for (double ms : frameMs) sum += ms;
    const auto* motor = player->getComponent<Pacekit::ThirdPersonController>();
    int arrivals = 0;
    for (auto* follower : world.enabledComponents<game::WaypointFollower>())
        arrivals += follower->ArrivalCount();
    int dents = 0;
    for (auto* patch : world.enabledComponents<game::GroundDeformer>()) dents += patch->DentCount();
    std::printf(
        "pacerun-bench-work walked_m=%.1f expected_m=%.1f max_path_err_m=%.3f points=%d "
        "npc_arrivals=%d patch_dents=%d steady_frames=%ld award_frames=%ld "
        "allocs_per_award_frame=%.1f max_ms=%.3f\n",
        motor ? motor->DistanceWalked() : 0.0f, 6.0 * static_cast<double>(o.frames) * kFrameSeconds,
        steering.maxPathError(), manager->CurrentPoints(), arrivals, dents, steadyFrames,
        awardFrames, awardFrames ? static_cast<double>(awardAllocations) / awardFrames : 0.0,
        frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end()));
    std::printf(
        "pacerun-bench frames=%ld npcs=%d patches=%d grid=%d median_ms=%.4f p95_ms=%.4f "
        "mean_ms=%.4f startup_ms=%.1f peak_rss_mb=%.1f allocs_per_frame=%.2f\n",
        o.frames, o.npcs, o.patches, o.grid, pacerun_bench::percentile(frameMs, 0.5),
        pacerun_bench::percentile(frameMs, 0.95), frameMs.empty() ? 0.0 : sum / frameMs.size(),
        startupMs, peakRssMb(),
        steadyFrames ? static_cast<double>(steadyAllocations) / steadyFrames : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"pacerun-bench: the game scene, headless, fixed 1/60 s frames (see bench/compare)"};
    cli.add_option("--npcs", o.npcs, "wandering characters")->check(CLI::Range(0, 100000));
    cli.add_option("--patches", o.patches, "soft ground patches")->check(CLI::Range(0, 10000));
    cli.add_option("--grid", o.grid, "vertices per side of a patch")->check(CLI::Range(2, 257));
    cli.add_option("--frames", o.frames, "frames to run")->check(CLI::Range(1L, 100000000L));
    cli.add_option("--seed", o.seed, "seed of the layout and of the world");
    cli.add_option("--launch-ms", o.launchMs,
                   "wall clock at launch, ms since the epoch (start-up is counted from it)");
    CLI11_PARSE(cli, argc, argv);
    return run(o);
}
