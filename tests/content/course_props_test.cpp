// The course's props as the game builds them from the course file, met by the character through
// the physics world: a run machine pays while it runs on the belt, a key sinks under it and rises
// after, a sliding hurdle knocks it out, an arrow strip scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "content/course.h"
#include "content/game_scene.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/pacekit_inputs.h"
#include "game/props/arrow_scroller.h"
#include "game/props/butter_hurdle_movement.h"
#include "game/props/keyboard_trigger.h"
#include "game/props/player_run_machine.h"

namespace {

// Each test passes a JSON array of props to a fixture that wraps it in a small course, swaps that
// course into the shipped content and loads the game scene. The fixture then lets the scene
// settle, and the test finds components by object name, steps frames and reads their state. All
// stepping uses this one fixed frame length, so frame counts convert directly to seconds: 60
// frames are one second.
constexpr float kFrame = 1.0f / 60.0f;

// The game scene on a course given as JSON (with the shipped level catalogue), headless.
struct PropsWorld {
    // propsJson is pasted in unquoted as the value of "props", so it must be a complete JSON
    // array. The ground block is 1 m thick and centred at -0.5, which puts its top at y = 0.
    explicit PropsWorld(const std::string& propsJson) {
        const std::string json =
            R"({"start": {"position": [0, 0, 0], "yaw": 0},
                "blocks": [{"name": "Ground", "position": [0, -0.5, 0], "size": [60, 1, 60]},
                           {"name": "Goal", "position": [4, 0.5, 0], "size": [0.2, 0.2, 0.2],
                            "trigger": true}],
                "props": )" +
            propsJson + "}";
        auto course = content::parseCourse(json, "props_course.json");
        // A parse failure is recorded without stopping, because gtest's fatal assertions cannot be
        // used in a constructor. The empty layout below keeps the rest of the setup going.
        EXPECT_TRUE(course.has_value());
        content::GameContent game = content::loadGameContent(PACERUN_CONTENT_DIR);
        // The course must be replaced before the content is moved into the scene below.
        game.course = std::make_shared<const content::CourseLayout>(
            course ? std::move(*course) : content::CourseLayout{});
        world.addSystem<engine::input::InputSystem>();
        world.addSystem<engine::physics::PhysicsWorld>();
        world.setBuildList({content::gameScene(std::move(game))});
        world.loadSceneNow(0);
        // Half a second passes here, so props have already been running when a test body starts.
        frames(30);  // stand and settle
        player = world.findWithTag("Player");
        inputs = player->getComponent<Pacekit::PacekitInputs>();
        animator = player->getComponent<engine::anim::Animator>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    template <class T>
    T* find(const std::string& object) {
        // Null means either a missing object or a missing component, so one assertion in the test
        // covers both.
        engine::GameObject* found = world.find(object);
        return found ? found->getComponent<T>() : nullptr;
    }
    engine::Vec3 position() const { return player->transform().position(); }

    engine::World world{9};
    engine::GameObject* player = nullptr;
    Pacekit::PacekitInputs* inputs = nullptr;
    engine::anim::Animator* animator = nullptr;
};

TEST(CourseProps, WalkingOverARunMachineAndAKeyPaysOnTheBeltAndPressesTheKeyOnce) {
    PropsWorld s(R"([
        {"type": "runMachine", "name": "Belt", "position": [0, 0.06, 4], "size": [1.6, 0.12, 3]},
        {"type": "keyboardKey", "name": "Key", "position": [0, 0.1, 9], "size": [1.5, 0.2, 1.5],
         "targetY": 0.02}
    ])");
    // The component sits on an object named after the prop with "Volume" appended, not on the
    // prop's own name.
    auto* machine = s.find<game::PlayerRunMachine>("BeltVolume");
    auto* key = s.find<game::KeyboardTrigger>("KeyVolume");
    ASSERT_TRUE(machine && key);
    // Held by reference, so later reads follow the moving cap.
    const engine::Transform& cap = *key->keyboardTransform;
    EXPECT_EQ(cap.position(), engine::Vec3(0, 0.1f, 9));

    // The input stays set until it is cleared after the loop, so one call walks the character
    // along +z over both props.
    s.inputs->MoveInput({0, 1});
    bool ranOnTheBelt = false, ranOffIt = false;
    float lowestCap = cap.position().y;
    // At most 240 frames, or 4 s; the assertion after the loop tells arrival from running out of
    // time.
    for (int i = 0; i < 240 && s.position().z < 13; ++i) {
        s.frames(1);
        const float z = s.position().z;
        const bool running = s.animator->getBool("FakeRun");
        // The belt spans z 2.5 to 5.5. Sampling between 3 and 5, and again beyond 7, leaves a
        // margin around its edges for the flag to change.
        if (z > 3 && z < 5) ranOnTheBelt = ranOnTheBelt || running;
        if (z > 7) ranOffIt = ranOffIt || running;
        lowestCap = std::min(lowestCap, cap.position().y);
    }
    ASSERT_GE(s.position().z, 13) << "walked past both";
    s.inputs->MoveInput({0, 0});
    EXPECT_TRUE(ranOnTheBelt);
    EXPECT_FALSE(ranOffIt) << "stepping off ends the run";
    // About 0.7 s inside at 5 m/s: a payment on entry and one every 0.2 s.
    EXPECT_GE(machine->PaymentCount(), 3);
    // 0.7 / 0.2 gives three repeats plus the entry payment, so four are expected, with one either
    // way allowed.
    EXPECT_LE(machine->PaymentCount(), 5);
    EXPECT_EQ(key->PressCount(), 1);
    // Halfway between the rest height 0.1 and the target 0.02, since a brief crossing need not
    // press the key fully down.
    EXPECT_LT(lowestCap, 0.06f) << "the key sank under the character";
    s.frames(120);
    EXPECT_EQ(cap.position(), engine::Vec3(0, 0.1f, 9)) << "and rose back after it left";
    EXPECT_EQ(key->playerContactCount, 0);
}

TEST(CourseProps, AKeyHoldsDownWhileTheCharacterStandsOnIt) {
    PropsWorld s(R"([{"type": "keyboardKey", "name": "Key", "position": [0, 0.1, 0],
                      "size": [1.5, 0.2, 1.5], "targetY": -0.05}])");
    auto* key = s.find<game::KeyboardTrigger>("KeyVolume");
    ASSERT_TRUE(key);
    // The key lies under the start point, so the press happened during the fixture's settling
    // frames.
    EXPECT_EQ(key->PressCount(), 1) << "the character starts on it";
    s.frames(120);
    EXPECT_NEAR(key->keyboardTransform->position().y, -0.05f, 1e-6f);
    // The cap is 0.2 thick, so its top is 0.1 above its centre: -0.05 + 0.1 = 0.05.
    EXPECT_NEAR(s.position().y, 0.05f, 0.03f) << "the character went down with it";
    EXPECT_EQ(key->PressCount(), 1);
}

TEST(CourseProps, ASlidingHurdleKnocksOutTheCharacterInItsWayAndCarriesOn) {
    PropsWorld s(R"([{"type": "slidingHurdle", "name": "Slider", "position": [-4, 0.5, 0],
                      "size": [0.3, 1, 2], "target": "Goal", "speed": 4, "delay": 0.5}])");
    auto* hurdle = s.find<game::ButterHurdleMovement>("Slider");
    ASSERT_TRUE(hurdle);
    EXPECT_EQ(hurdle->target.get(), &s.world.find("Goal")->transform());
    auto* knockout = s.player->getComponent<game::PlayerHurdleExplosionRagdoll>();
    // It started 4 m away 0.5 s ago; it meets the character's capsule within another second.
    int frames = 0;
    while (knockout->KnockoutCount() == 0 && frames++ < 90) s.frames(1);
    // The loop also ends after 90 frames without a hit, so an exact count of one rules out a miss
    // as well as a double knockout.
    EXPECT_EQ(knockout->KnockoutCount(), 1);
    // On to the goal, where it vanishes, and back at its start after the delay.
    auto* renderer = s.find<engine::render::MeshRenderer>("Slider");
    int away = 0;
    // The whole path is 8 m at 4 m/s, or 2 s, so 180 frames are ample.
    for (int i = 0; i < 180 && renderer->enabled(); ++i) s.frames(1);
    while (!renderer->enabled() && away < 120) {
        s.frames(1);
        ++away;
    }
    // Changes are only seen at frame boundaries, hence the tolerance of two frames.
    EXPECT_NEAR(away * kFrame, 0.5f, 2 * kFrame);
    // Read on the frame the hurdle reappears, before it slides off again.
    EXPECT_EQ(hurdle->transform().position(), hurdle->startPosition);
    EXPECT_EQ(hurdle->startPosition, engine::Vec3(-4, 0.5f, 0));
}

TEST(CourseProps, AnArrowStripScrollsItsOwnMaterial) {
    PropsWorld s(R"([{"type": "arrowStrip", "name": "Arrows", "position": [5, 0.01, 0],
                      "speed": 2}])");
    auto* strip = s.find<game::ArrowScroller>("Arrows");
    ASSERT_TRUE(strip);
    // The strip has scrolled since the scene loaded, so only the difference is meaningful.
    const float before = strip->offsetX;
    s.frames(60);
    // Speed 2 over 60 frames is 2 units, and the offset runs downwards.
    EXPECT_NEAR(strip->offsetX - before, -2, 1e-3f);
    auto* renderer = s.find<engine::render::MeshRenderer>("Arrows");
    EXPECT_TRUE(renderer->material->texture) << "the arrows texture";
    EXPECT_EQ(renderer->material->textureOffset.x, strip->offsetX);
}

}  // namespace
