// The run machine: when it pays, how often, what a return or a stranger does to the countdown,
// and the texts it floats. Trigger calls are made by hand, so every case controls the order of
// entries, exits and frames exactly.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/font.h"
#include "engine/render/text_mesh.h"
#include "game/hud/ui_manager.h"
#include "game/progression/game_manager.h"
#include "game/props/player_run_machine.h"

namespace {

using engine::physics::CapsuleCollider;
using engine::physics::Collider;
using game::PlayerRunMachine;

constexpr float kFrame = 1.0f / 60.0f;

// A machine, the progress manager paying `score` a payment, the HUD that floats the texts and a
// character (tagged "Player", with an animator) that the tests walk in and out by hand.
struct RunMachineWorld {
    explicit RunMachineWorld(std::int32_t score = 950) {
        world.createObject("GameManager")
            .addConfiguredComponent<game::GameManager>([&](game::GameManager& m) {
                m.levels = std::vector<std::optional<game::LevelData>>{
                    game::LevelData{1, 1'000'000'000, score, 5}};
            });
        world.createObject("Canvas").addConfiguredComponent<game::UIManager>(
            [](game::UIManager& ui) {
                ui.movementTextFont = std::make_shared<engine::render::Font>();
            });
        machine = &world.createObject("RunMachine").addComponent<PlayerRunMachine>();
        engine::GameObject& player = world.createObject("Player");
        player.setTag("Player");
        animator = &player.addComponent<engine::anim::Animator>();
        character = &player.addComponent<CapsuleCollider>();
        stranger = &world.createObject("Crate").addComponent<CapsuleCollider>();
        frames(1);  // everything started
        manager = game::GameManager::Instance(world);
    }

    void frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) world.step(seconds);
    }
    int payments() const { return machine->PaymentCount(); }
    bool running() const { return animator->getBool("FakeRun"); }

    engine::World world{3};
    PlayerRunMachine* machine = nullptr;
    engine::anim::Animator* animator = nullptr;
    Collider* character = nullptr;
    Collider* stranger = nullptr;  // untagged
    game::GameManager* manager = nullptr;
};

TEST(RunMachine, PaysAtOnceOnEntryThenFiveOrSixTimesInASecond) {
    for (const float frame : {1 / 30.0f, 1 / 50.0f, 1 / 60.0f, 1 / 144.0f, 0.07f}) {
        SCOPED_TRACE(frame);
        RunMachineWorld s;
        s.frames(1, frame);
        s.machine->OnTriggerEnter(*s.character);
        EXPECT_TRUE(s.running());
        EXPECT_EQ(s.payments(), 1) << "paid at the moment of entry";
        EXPECT_EQ(s.manager->CurrentPoints(), 950);
        float stayed = 0;
        while (stayed + frame <= 1.0f + 1e-4f) {
            s.frames(1, frame);
            stayed += frame;
        }
        EXPECT_GE(s.payments(), 5);
        EXPECT_LE(s.payments(), 6);
        EXPECT_EQ(s.manager->CurrentPoints(), 950 * s.payments());
    }
}

TEST(RunMachine, LeavingStopsThePayAndAQuickReturnResumesTheOldCountdown) {
    RunMachineWorld s;
    s.machine->OnTriggerEnter(*s.character);
    s.frames(6);  // 0.1 s of the 0.2 s interval gone
    s.machine->OnTriggerExit(*s.character);
    EXPECT_FALSE(s.running());
    s.frames(30);
    EXPECT_EQ(s.payments(), 1) << "nothing paid while outside";

    s.machine->OnTriggerEnter(*s.character);
    EXPECT_EQ(s.payments(), 1) << "a return does not pay at once";
    int framesToPay = 0;
    while (s.payments() == 1 && framesToPay < 60) {
        s.frames(1);
        ++framesToPay;
    }
    // The rest of the old countdown (0.1 s, the return's own step included), not a fresh 0.2 s.
    EXPECT_GE(framesToPay, 4);
    EXPECT_LE(framesToPay, 6);
}

TEST(RunMachine, AStrangerEnteringFirstLeavesTheMachineSpentUntilSomethingLeaves) {
    RunMachineWorld s;
    s.machine->OnTriggerEnter(*s.stranger);  // starts the pay routine, which ends at once
    s.machine->OnTriggerEnter(*s.character);
    EXPECT_TRUE(s.running()) << "the flag is set, but no routine starts";
    s.frames(60);
    EXPECT_EQ(s.payments(), 0);

    s.machine->OnTriggerExit(*s.stranger);
    EXPECT_TRUE(s.running()) << "only the character's own exit clears its flag";
    s.frames(30);
    EXPECT_EQ(s.payments(), 0) << "still inside, but it has to enter again";
    s.machine->OnTriggerEnter(*s.character);
    EXPECT_EQ(s.payments(), 1);
}

TEST(RunMachine, AnyExitStopsThePayButOnlyThePlayersClearsItsRunFlag) {
    RunMachineWorld s;
    s.machine->OnTriggerEnter(*s.character);
    s.frames(13);
    EXPECT_EQ(s.payments(), 2);
    s.machine->OnTriggerExit(*s.stranger);
    EXPECT_TRUE(s.running());
    s.frames(60);
    EXPECT_EQ(s.payments(), 2);

    // A flag switched off elsewhere ends the routine too; the handle stays, so the machine is
    // spent until the next exit.
    s.machine->OnTriggerEnter(*s.character);
    EXPECT_EQ(s.payments(), 2) << "the countdown from before is not over";
    s.animator->setBool("FakeRun", false);
    s.frames(60);
    EXPECT_EQ(s.payments(), 2);
    s.machine->OnTriggerEnter(*s.character);
    s.frames(60);
    EXPECT_EQ(s.payments(), 2);
}

TEST(RunMachine, KeepsTheFirstAnimatorItFound) {
    RunMachineWorld s;
    s.machine->OnTriggerEnter(*s.character);
    engine::GameObject& other = s.world.createObject("SecondPlayer");
    other.setTag("Player");
    auto& otherAnimator = other.addComponent<engine::anim::Animator>();
    auto& otherCollider = other.addComponent<CapsuleCollider>();
    s.machine->OnTriggerExit(otherCollider);
    EXPECT_FALSE(s.running()) << "the first character's flag is the one cleared";
    s.machine->OnTriggerEnter(otherCollider);
    EXPECT_TRUE(s.running());
    EXPECT_FALSE(otherAnimator.getBool("FakeRun"));
}

TEST(RunMachine, FloatsThePaymentInCompactFormAboveTheCharacter) {
    struct Case {
        std::int32_t score;
        const char* text;
    } cases[] = {{950, "+950"}, {1200, "+1.2K"}, {1500, "+1.5K"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunMachineWorld s(c.score);
        engine::GameObject& limb = s.world.createObject("Hand");
        limb.transform().setParent(&s.character->transform(), false);
        limb.setTag("Player");
        auto& limbCollider = limb.addComponent<CapsuleCollider>();
        s.machine->OnTriggerEnter(limbCollider);
        EXPECT_EQ(s.manager->CurrentPoints(), c.score);
        // The text floats above the character's top-level object, not the limb that entered.
        std::vector<std::string> texts;
        for (engine::Transform* child : s.character->transform().children())
            if (auto* mesh = child->gameObject().getComponent<engine::render::TextMesh>())
                texts.push_back(mesh->text);
        EXPECT_EQ(texts, std::vector<std::string>{c.text});
    }
}

TEST(RunMachine, WithoutAProgressManagerNothingIsPaidButTheCountdownRuns) {
    RunMachineWorld s;
    s.world.destroy(*s.manager);
    s.machine->OnTriggerEnter(*s.character);
    EXPECT_EQ(s.payments(), 0);
    s.frames(6);
    s.machine->OnTriggerExit(*s.character);
    s.world.createObject("GameManager2")
        .addConfiguredComponent<game::GameManager>([](game::GameManager& m) {
            m.levels = std::vector<std::optional<game::LevelData>>{game::LevelData{1, 1000, 7, 5}};
        });
    s.frames(1);
    s.machine->OnTriggerEnter(*s.character);
    EXPECT_EQ(s.payments(), 0) << "the timer restarted at the skipped payment";
}

}  // namespace
