/*
 * Runs the HUD component inside a simulated engine world and checks what it writes to the level
 * text, the progress text and the fill bar, and how it spawns floating texts from the pool. The
 * fixture builds its scene in order: saved progress goes into the store, then the manager is made,
 * then the HUD, and the first stepped frame brings the display up. After that a test earns points
 * or asks for a text, steps frames by hand and reads the components back. Where random numbers
 * matter, a test copies the world's generator before the call and replays the copy to see what was
 * drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "game/hud/ui_manager.h"
#include "game/progression/game_manager.h"
#include "hud_test_world.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
using game::GameManager;
using game::LevelData;
using game::MovementTextPool;
using game::UIManager;
using hud_test::FloatingOf;
using hud_test::HudWorld;
using hud_test::TestFont;
using hud_test::TextOf;

constexpr float kFrame = 1.0f / 60.0f;

// Starting state for AddManager. The levels are handed to the manager itself, while the two saved
// values travel through the store. The saved level need not have an entry in the list, which one
// case below uses.
struct Progress {
    std::vector<std::optional<LevelData>> levels;
    int savedLevel = 1;
    int savedPoints = 0;
};

// A game scene's HUD: the progress manager, the two level texts, the bar and the HUD itself.
struct UIManagerTest : ::testing::Test {
    HudWorld hud;
    // These pointers do not own anything: the objects belong to hud.world. After Reset() they
    // dangle until AddManager and AddHud assign them again, so a table case has to call StartWith
    // before it touches them.
    GameManager* manager = nullptr;
    engine::ui::Text* levelText = nullptr;
    engine::ui::Text* progressText = nullptr;
    engine::ui::Image* bar = nullptr;
    UIManager* ui = nullptr;

    // A fresh world for the next case of a table.
    void Reset() {
        // Resetting first destroys the old world before the new one is built. A plain assignment
        // would construct the new world while the old one was still alive.
        hud.world.reset();
        hud.world = std::make_unique<engine::World>(7);
    }

    void AddManager(const Progress& progress) {
        // Written before the manager is created, so that the values are already in the store when
        // it wakes. This is how a test starts at level 3 with 750 points without earning them.
        hud.world->store().setInt(GameManager::CurrentLevelPrefKey, progress.savedLevel);
        hud.world->store().setInt(GameManager::CurrentPointsPrefKey, progress.savedPoints);
        manager = &hud.world->createObject("GameManager")
                       .addConfiguredComponent<GameManager>(
                           [&](GameManager& m) { m.levels = progress.levels; });
    }

    // Adds the HUD; `configure` runs before it wakes. Its first frame runs at the next Frame().
    UIManager& AddHud(const std::function<void(UIManager&)>& configure = {}) {
        GameObject& canvas = hud.world->createObject("Canvas");
        levelText = &hud.world->createObject("LevelNumber").addComponent<engine::ui::Text>();
        progressText = &hud.world->createObject("LevelProgress").addComponent<engine::ui::Text>();
        bar = &hud.world->createObject("FillArea").addComponent<engine::ui::Image>();
        bar->type = engine::ui::ImageType::Filled;
        // A half-full bar is a marker as well: a test can tell whether the HUD wrote to it,
        // because an untouched bar still reads 0.5.
        bar->fillAmount = 0.5f;  // as authored in the editor
        ui = &canvas.addConfiguredComponent<UIManager>([&](UIManager& u) {
            u.movementTextFont = TestFont();
            u.levelNumber = levelText;
            u.levelProgress = progressText;
            u.fillArea = bar;
            // Runs after the defaults above, so a test can override them, for example by clearing
            // the font or an element reference.
            if (configure) configure(u);
        });
        return *ui;
    }

    // Brings up a complete scene. The closing frame matters: it makes the HUD show its texts,
    // place the bar without a glide and fill the pool, so later frames show only what the test
    // changes.
    void StartWith(const Progress& progress,
                   const std::function<void(UIManager&)>& configure = {}) {
        AddManager(progress);
        AddHud(configure);
        hud.Frame(kFrame);
    }

    // The bar's fill amount over `frames` frames after the manager earned `points`.
    std::vector<float> GlideAfter(int points, int frames) {
        // The points are earned before the first frame, so element 0 already holds one step of the
        // glide. Element i is the fill after i + 1 frames; element 14 is the value after 15
        // frames, or 0.25 s.
        manager->AddPoints(points);
        std::vector<float> fills;
        for (int i = 0; i < frames; ++i) {
            hud.Frame(kFrame);
            fills.push_back(bar->fillAmount);
        }
        return fills;
    }

    // Zeroes the ranges on the live HUD so that a spawn is exactly predictable. It needs `ui`, so
    // it can run only after AddHud.
    void SetAllRandomRangesToZero() {
        ui->randomHorizontalDrift = ui->randomDepthDrift = ui->randomHeightVariance = 0;
        ui->randomSpawnJitter = ui->randomDurationVariance = 0;
    }
};

// Points above a requirement carry over to the next level. Starting at 80 and earning 70 gives
// 150; level 1 takes 100, and level 2 begins with 50 of 1000.
Progress TwoLevels(int points) {
    // Level 1 pays out at 100 points; level 2 asks for 1000.
    return {{LevelData{1, 100, 10, 6}, LevelData{2, 1000, 20, 7}}, 1, points};
}

TEST_F(UIManagerTest, ShowsTheLevelAndCompactProgressAndStartsTheBarAtItsFraction) {
    struct Case {
        const char* name;
        Progress progress;
        const char* level;
        const char* points;
        float fill;
    };
    // The fill is points divided by requirement: 750 of 2000 gives 0.375. A level with no entry
    // and a negative requirement both count as a requirement of 0, which is shown as "/0" and
    // gives an empty bar instead of a division by zero.
    const std::vector<Case> cases{
        {"compact requirement",
         {{LevelData{1, 100, 1, 6}, LevelData{2, 100, 1, 6}, LevelData{3, 2000, 1, 6}}, 3, 750},
         "Level 3",
         "750/2K",
         0.375f},
        {"last level held full", {{LevelData{1, 100, 1, 6}}, 1, 100}, "Level 1", "100/100", 1.0f},
        {"no record", {{LevelData{1, 100, 1, 6}}, 9, 40}, "Level 9", "40/0", 0.0f},
        {"negative requirement", {{LevelData{1, -5, 1, 6}}, 1, 0}, "Level 1", "0/0", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        StartWith(c.progress);
        EXPECT_EQ(levelText->text, c.level);
        EXPECT_EQ(progressText->text, c.points);
        EXPECT_FLOAT_EQ(ui->TargetFillAmount(), c.fill);
        EXPECT_FLOAT_EQ(bar->fillAmount, c.fill);  // set directly, no glide from 0.5
    }
}

TEST_F(UIManagerTest, TextsFollowAwardsInTheSameFrame) {
    StartWith(TwoLevels(0));
    manager->AddPoints(40);
    hud.Frame(kFrame);
    EXPECT_EQ(progressText->text, "40/100");
    // 40 + 1500 = 1540, and level 1 takes 100 of it. The remaining 1440 is cut to the 1000 that
    // level 2, the last one, asks for, hence "1K/1K".
    manager->AddPoints(1500);  // level 2 with 1440 points, held at its requirement
    hud.Frame(kFrame);
    EXPECT_EQ(levelText->text, "Level 2");
    EXPECT_EQ(progressText->text, "1K/1K");
    EXPECT_FLOAT_EQ(ui->TargetFillAmount(), 1.0f);

    // A catalogue edited at run time can leave more points than the level asks for.
    manager->levels = {{LevelData{1, 100, 10, 6}, LevelData{2, 400, 20, 7}}};
    // The manager still holds 1000 points against a requirement that is now 400. The text shows
    // both numbers as they are, while the fraction of 2.5 is capped at 1.
    hud.Frame(kFrame);
    EXPECT_EQ(progressText->text, "1K/400");
    EXPECT_FLOAT_EQ(ui->TargetFillAmount(), 1.0f);
}

// The bar has 0.75 to cover, from 0.8 down to 0.05. After one smoothing time 3/e^2, about 0.406,
// of that gap is left, so the bar should stand near 0.05 + 0.305 = 0.355 on the fifteenth frame.
// The 120 frames last 2 s, eight smoothing times, which is ample for landing.
TEST_F(UIManagerTest, ALevelUpMakesTheBarGlideDownAndLandExactlyOnItsTarget) {
    StartWith(TwoLevels(80));
    ASSERT_FLOAT_EQ(bar->fillAmount, 0.8f);
    const std::vector<float> fills = GlideAfter(70, 120);  // level 2 with 50 of 1000 points
    const float target = 0.05f;
    ASSERT_FLOAT_EQ(ui->TargetFillAmount(), target);

    EXPECT_LT(fills.front(), 0.8f);
    EXPECT_GT(fills.front(), 0.7f);  // a glide, not a jump
    // The bar may neither turn back nor pass below the target; an overshoot would show as a dip
    // followed by a rise.
    for (std::size_t i = 1; i < fills.size(); ++i) {
        EXPECT_LE(fills[i], fills[i - 1]) << i;
        EXPECT_GE(fills[i], target) << i;
    }
    // A critically damped spring covers 1 - 3/e^2 of the way in one smoothing time (0.25 s).
    EXPECT_NEAR(fills[14], target + 0.75f * 3.0f * std::exp(-2.0f), 0.01f);
    // Exact equality is intended. A spring only approaches its target, so the HUD has to snap the
    // last bit and clear the velocity, or the bar would creep on and the next glide would not
    // start from rest.
    EXPECT_EQ(fills.back(), target);
    EXPECT_EQ(ui->FillVelocity(), 0.0f);
}

TEST_F(UIManagerTest, TheBarSnapsOnlyWithinHalfAThousandthOfItsTarget) {
    // Another writer moved the bar; the glide continues from where it was left.
    struct Case {
        float offset;
        bool lands;
    };
    // With 50 of 100 points the target is 0.5. Offsets of 0.0004 lie inside the 0.0005 snap
    // distance and 0.01 lies well outside; both signs are tried so that the distance is measured
    // in either direction.
    for (const Case c :
         {Case{0.0004f, true}, Case{-0.0004f, true}, Case{0.01f, false}, Case{-0.01f, false}}) {
        SCOPED_TRACE(c.offset);
        Reset();
        StartWith(TwoLevels(50));
        // Moved after the first frame, because that frame sets the bar directly and would wipe out
        // the offset.
        bar->fillAmount = 0.5f + c.offset;
        hud.Frame(kFrame);
        if (c.lands) {
            EXPECT_EQ(bar->fillAmount, 0.5f);
        } else {
            EXPECT_NE(bar->fillAmount, 0.5f);
            // Not landed, but closer than before: the bar must still be gliding toward the target
            // rather than standing still.
            EXPECT_LT(std::abs(bar->fillAmount - 0.5f), std::abs(c.offset));
        }
    }
}

TEST_F(UIManagerTest, SmoothTimesBelowTheFloorActAsTheFloor) {
    // Plays the same level-up in a new world for one smoothing time, so the recorded curves differ
    // only if the smoothing time has an effect.
    auto glideWith = [&](float smoothTime) {
        Reset();
        StartWith(TwoLevels(80), [&](UIManager& u) { u.fillSmoothTime = smoothTime; });
        return GlideAfter(70, 20);
    };
    const std::vector<float> floor = glideWith(0.01f);
    // The floor of 0.01 s is shorter than one frame of about 0.0167 s. If the bar landed within
    // the first frame, all the curves would be flat lines at the target and the comparison below
    // would prove nothing.
    EXPECT_GT(floor.front(), 0.05f + 0.0005f);  // still a glide over the first frame
    for (float smoothTime : {0.0f, -1.0f, 0.001f}) {
        SCOPED_TRACE(smoothTime);
        // The curves must match bit for bit, which holds because equal smoothing times take the
        // same steps through the same arithmetic.
        EXPECT_EQ(glideWith(smoothTime), floor);
    }
}

TEST_F(UIManagerTest, WithoutAManagerTheTextsStayAndTheBarGlidesToItsLastTarget) {
    StartWith(TwoLevels(80));
    // No frame runs between this award and the manager's removal, so the HUD never sees the new
    // points. The texts and the target therefore stay at 80 of 100.
    manager->AddPoints(70);
    hud.world->destroy(manager->gameObject());
    hud.Frames(120, kFrame);
    EXPECT_EQ(levelText->text, "Level 1");
    EXPECT_EQ(progressText->text, "80/100");
    EXPECT_EQ(bar->fillAmount, 0.8f);

    // Pushes the bar away to show that the HUD still remembers 0.8 and glides back with no manager
    // to ask.
    bar->fillAmount = 0.2f;
    hud.Frames(120, kFrame);
    EXPECT_EQ(bar->fillAmount, 0.8f);
}

TEST_F(UIManagerTest, MissingElementsAreSkipped) {
    AddManager(TwoLevels(30));
    AddHud([](UIManager& u) {
        // Only the HUD's references are cleared; the text and the bar still exist in the world.
        // Their untouched values below show that nothing wrote to them, while the remaining
        // element is updated as usual.
        u.levelNumber = nullptr;
        u.fillArea = nullptr;
    });
    hud.Frames(3, kFrame);
    EXPECT_EQ(levelText->text, "");
    EXPECT_EQ(progressText->text, "30/100");
    EXPECT_EQ(bar->fillAmount, 0.5f);
}

TEST_F(UIManagerTest, FirstFrameMakesAndFillsThePoolUnderTheHud) {
    StartWith(TwoLevels(0), [](UIManager& u) {
        u.movementTextPoolSize = 4;
        u.textSize = 3.0f;
    });
    MovementTextPool* pool = MovementTextPool::Instance(*hud.world);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->gameObject().name(), "MovementTextPool");
    EXPECT_EQ(pool->transform().parent(), &ui->transform());
    // All four texts are idle after a single frame, so the pool is filled ahead of the first spawn
    // and not on demand.
    EXPECT_EQ(pool->IdleCount(), 4u);
    EXPECT_FLOAT_EQ(TextOf(pool->Get()).fontSize, 3.0f);
}

TEST_F(UIManagerTest, APoolAlreadyInTheSceneIsFilledAndAFontlessHudFillsNone) {
    AddManager(TwoLevels(0));
    // The pool has to exist before the HUD's first frame, which would otherwise make one of its
    // own.
    MovementTextPool& existing = hud.AddPool();
    AddHud();
    hud.Frame(kFrame);
    EXPECT_EQ(MovementTextPool::Instance(*hud.world), &existing);
    EXPECT_EQ(existing.IdleCount(), 6u);
    // A pool made by the HUD would hang below it, so an empty child list shows that no second one
    // was created.
    EXPECT_EQ(ui->transform().children().size(), 0u);

    Reset();
    AddManager(TwoLevels(0));
    // Without a font the pool object is still made but stays empty, and a spawn reports failure.
    AddHud([](UIManager& u) { u.movementTextFont = nullptr; });
    hud.Frame(kFrame);
    ASSERT_TRUE(MovementTextPool::Instance(*hud.world));
    EXPECT_EQ(MovementTextPool::Instance(*hud.world)->IdleCount(), 0u);
    EXPECT_FALSE(ui->SpawnMovementText(&manager->transform(), "+10"));
}

TEST_F(UIManagerTest, WithoutRandomRangesATextStartsAtTheOffsetAndEndsFloatHeightAbove) {
    StartWith(TwoLevels(0), [](UIManager& u) {
        u.localSpawnOffset = {0.1f, 1.5f, -0.2f};
        u.floatHeight = 2.0f;
        u.floatDuration = 1.0f;
        u.textColor = {1, 0.8f, 0, 1};
        u.movementTextPoolSize = 0;  // one text, made by the first spawn and then recycled
    });
    SetAllRandomRangesToZero();
    // Changed after the pool was filled: every spawn applies the HUD's current look.
    ui->textSize = 3.5f;
    ui->movementTextFont = TestFont();
    GameObject& player = hud.world->createObject("Player");
    // The target is moved, turned and scaled so that a mix-up of world and local space shows.
    // Keeping world values while attaching would give the text a local scale of 0.5 instead of 1.
    player.transform().setPosition({4, 0, 4});
    player.transform().setEulerAngles({0, 120, 0});
    player.transform().setLocalScale({2, 2, 2});

    hud.Frame(0.125f);
    ASSERT_TRUE(ui->SpawnMovementText(&player.transform(), "+10"));
    ASSERT_EQ(player.transform().children().size(), 1u);
    GameObject& text = player.transform().children()[0]->gameObject();
    EXPECT_TRUE(text.activeSelf());
    EXPECT_EQ(text.transform().localPosition(), Vec3(0.1f, 1.5f, -0.2f));
    EXPECT_EQ(text.transform().localScale(), Vec3(1, 1, 1));  // local values kept, not world
    auto& mesh = TextOf(text);
    EXPECT_EQ(mesh.text, "+10");
    EXPECT_EQ(mesh.font, ui->movementTextFont);
    EXPECT_FLOAT_EQ(mesh.fontSize, 3.5f);
    EXPECT_EQ(mesh.alignment, engine::render::TextAlignment::MiddleCenter);
    EXPECT_EQ(mesh.color, ui->textColor);
    EXPECT_FALSE(mesh.raycastTarget);
    // Only the height changes: 1.5 from the offset plus a float height of 2 gives 3.5.
    EXPECT_EQ(FloatingOf(text).TargetLocalPosition(), Vec3(0.1f, 3.5f, -0.2f));
    EXPECT_EQ(FloatingOf(text).Duration(), 1.0f);

    // 1 s in frames of 1/8 s: still rising after seven more frames, at the end on the eighth.
    hud.Frames(7, 0.125f);
    EXPECT_LT(text.transform().localPosition().y, 3.5f);
    EXPECT_TRUE(text.activeSelf());
    hud.Frame(0.125f);
    EXPECT_EQ(text.transform().localPosition(), Vec3(0.1f, 3.5f, -0.2f));
    EXPECT_FALSE(text.activeSelf());
    EXPECT_EQ(text.transform().parent(), MovementTextPool::Instance(*hud.world)->Root());
    // The reference is still valid here because a finished text is switched off and returned to
    // the pool, not destroyed. It has faded to zero alpha, so the next spawn has to restore the
    // colour or the text would stay invisible.
    EXPECT_EQ(mesh.color.a, 0.0f);

    // The same object comes back for the next spawn, visible again.
    ASSERT_TRUE(ui->SpawnMovementText(&player.transform(), "+20"));
    EXPECT_EQ(&player.transform().children()[0]->gameObject(), &text);
    EXPECT_EQ(mesh.color, ui->textColor);
    EXPECT_EQ(mesh.text, "+20");
}

// One spawned text: where it starts and ends in its target's space, and how long it rises.
struct Flight {
    Vec3 start, end;
    float duration;
};

// A HUD whose random ranges all differ: start 0.3, 1.8, -0.2 with a jitter of 0.1; a rise of 1.1
// varied by 0.4, drifting by 0.2 along X and 0.3 along Z; 0.8 s varied by 0.05.
struct ScatteredSpawnTest : UIManagerTest {
    void SetUp() override {
        StartWith(TwoLevels(0), [](UIManager& u) {
            u.localSpawnOffset = {0.3f, 1.8f, -0.2f};
            u.floatHeight = 1.1f;
            u.floatDuration = 0.8f;
            u.randomSpawnJitter = 0.1f;
            u.randomHorizontalDrift = 0.2f;
            u.randomDepthDrift = 0.3f;
            u.randomHeightVariance = 0.4f;
            u.randomDurationVariance = 0.05f;
        });
        player = &hud.world->createObject("Player");
    }
    // Reads the text before a frame has moved it. The newest child is last; older texts stay
    // attached, since no frame runs between spawns to finish them.
    Flight Spawn() {
        // EXPECT rather than ASSERT, because ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(ui->SpawnMovementText(&player->transform(), "+20"));
        GameObject& text = player->transform().children().back()->gameObject();
        return {text.transform().localPosition(), FloatingOf(text).TargetLocalPosition(),
                FloatingOf(text).Duration()};
    }
    GameObject* player = nullptr;
};

TEST_F(ScatteredSpawnTest, TextsScatterOverTheWholeOfEachRangeAndNoFurther) {
    // Tracks one value over many spawns. The seen bounds start far outside the range, the wrong
    // way round, so the first value replaces both; the small tolerance in See() absorbs float
    // rounding.
    struct Spread {
        const char* what;
        float low, high;
        float seenLow = 1e9f, seenHigh = -1e9f;
        void See(float value) {
            EXPECT_GE(value, low - 1e-5f) << what;
            EXPECT_LE(value, high + 1e-5f) << what;
            seenLow = std::min(seenLow, value);
            seenHigh = std::max(seenHigh, value);
        }
    };
    // Each range is its centre plus or minus its variance: the rise covers 1.1 - 0.4 to 1.1 + 0.4,
    // and the duration 0.8 - 0.05 to 0.8 + 0.05. The order must match `values` in the loop, since
    // the two are paired by index.
    std::vector<Spread> spreads{
        {"start x", 0.2f, 0.4f}, {"start z", -0.3f, -0.1f}, {"drift x", -0.2f, 0.2f},
        {"rise", 0.7f, 1.5f},    {"drift z", -0.3f, 0.3f},  {"duration", 0.75f, 0.85f},
    };
    int startXEqualsZ = 0;
    for (int i = 0; i < 400; ++i) {
        const Flight flight = Spawn();
        EXPECT_EQ(flight.start.y, 1.8f);
        const Vec3 rise = flight.end - flight.start;
        const float values[] = {flight.start.x, flight.start.z, rise.x,
                                rise.y,         rise.z,         flight.duration};
        for (std::size_t k = 0; k < spreads.size(); ++k) spreads[k].See(values[k]);
        // Adding the comparison counts the spawns whose X and Z offsets from their centres are
        // equal. Two separate draws should not coincide.
        startXEqualsZ += flight.start.x - 0.3f == flight.start.z + 0.2f;
    }
    // Each range is used out to both ends, not a part of it (400 draws leave under 1 % unseen).
    for (const Spread& s : spreads) {
        // Three per cent of the width: start x, 0.2 wide, must be seen below 0.206 and above
        // 0.394.
        const float margin = 0.03f * (s.high - s.low);
        EXPECT_LT(s.seenLow, s.low + margin) << s.what;
        EXPECT_GT(s.seenHigh, s.high - margin) << s.what;
    }
    EXPECT_EQ(startXEqualsZ, 0) << "the X and Z jitter come from one draw";
}

TEST_F(ScatteredSpawnTest, EachRangeTakesItsDrawInTheStatedOrder) {
    // Where each value lies in its range, from -1 (low end) to 1 (high end), must be the world's
    // next draws in turn: jitter X, jitter Z, drift X, drift Z, rise, duration.
    engine::Random stream = hud.world->random();
    const Flight flight = Spawn();
    const Vec3 rise = flight.end - flight.start;
    // Undoes the scaling of each value by subtracting its centre and dividing by its variance; a
    // duration of 0.83 gives 0.6. The depth drift comes before the rise here, unlike in the table
    // of the test above, because this list follows the order of the draws.
    const float placed[] = {(flight.start.x - 0.3f) / 0.1f,
                            (flight.start.z + 0.2f) / 0.1f,
                            rise.x / 0.2f,
                            rise.z / 0.3f,
                            (rise.y - 1.1f) / 0.4f,
                            (flight.duration - 0.8f) / 0.05f};
    for (std::size_t k = 0; k < std::size(placed); ++k)
        EXPECT_NEAR(placed[k], stream.range(-1.0f, 1.0f), 1e-4f) << "value " << k;
    // Both generators must now stand at the same place. One draw more or fewer during the spawn
    // would make their next numbers differ.
    EXPECT_EQ(hud.world->random().range(0.0f, 1.0f), stream.range(0.0f, 1.0f))
        << "a spawn draws six numbers, no more";
}

TEST_F(UIManagerTest, AnEmptyTextShowsTheDefaultMovementText) {
    StartWith(TwoLevels(0), [](UIManager& u) { u.movementText = "GO"; });
    GameObject& player = hud.world->createObject("Player");
    ASSERT_TRUE(ui->SpawnMovementText(&player.transform(), ""));
    ASSERT_TRUE(ui->SpawnMovementText(&player.transform()));
    ASSERT_TRUE(ui->SpawnMovementText(&player.transform(), "+1.5K"));
    std::vector<std::string> shown;
    // Children are listed in the order they were attached, so the results line up with the three
    // calls above: an empty string, no argument and a real text.
    for (engine::Transform* child : player.transform().children())
        shown.push_back(TextOf(child->gameObject()).text);
    EXPECT_EQ(shown, (std::vector<std::string>{"GO", "GO", "+1.5K"}));
}

TEST_F(UIManagerTest, SpawnIsRefusedWithoutTargetFontOrPoolAndDrawsNothing) {
    enum class Missing { Target, DestroyedTarget, Font, Pool };
    for (Missing missing :
         {Missing::Target, Missing::DestroyedTarget, Missing::Font, Missing::Pool}) {
        SCOPED_TRACE(static_cast<int>(missing));
        Reset();
        StartWith(TwoLevels(0));
        GameObject& player = hud.world->createObject("Player");
        engine::Transform* target = &player.transform();
        if (missing == Missing::Target) target = nullptr;
        if (missing == Missing::DestroyedTarget) hud.world->destroy(player);
        if (missing == Missing::Font) ui->movementTextFont = nullptr;
        if (missing == Missing::Pool)
            hud.world->destroy(MovementTextPool::Instance(*hud.world)->gameObject());

        // With the pool destroyed, Instance() yields null. The count then falls back to 0, and the
        // idle check further down is skipped for that case.
        const std::size_t idle = MovementTextPool::Instance(*hud.world)
                                     ? MovementTextPool::Instance(*hud.world)->IdleCount()
                                     : 0;
        // A copy of the generator from before the call. If both give the same next number
        // afterwards, the refused spawn used up no randomness and later spawns are unaffected.
        engine::Random before = hud.world->random();
        EXPECT_FALSE(ui->SpawnMovementText(target, "+10"));
        EXPECT_EQ(hud.world->random().range(0.0f, 1.0f), before.range(0.0f, 1.0f));
        if (MovementTextPool::Instance(*hud.world)) {
            EXPECT_EQ(MovementTextPool::Instance(*hud.world)->IdleCount(), idle);
        }
        EXPECT_EQ(player.transform().children().size(), 0u);
    }
}

TEST_F(UIManagerTest, APooledTextStrippedOfAPartIsDroppedAndTheNextSpawnGetsAWholeOne) {
    enum class Part { Text, Floating };
    for (Part part : {Part::Text, Part::Floating}) {
        SCOPED_TRACE(part == Part::Text ? "TextMesh" : "FloatingBillboardText");
        Reset();
        // With a pool of one, the text taken below is the only one. Once it is damaged and
        // released, the next spawn is bound to get it.
        StartWith(TwoLevels(0), [](UIManager& u) { u.movementTextPoolSize = 1; });
        MovementTextPool& pool = *MovementTextPool::Instance(*hud.world);
        GameObject& player = hud.world->createObject("Player");
        GameObject& stripped = pool.Get();
        if (part == Part::Text) hud.world->destroy(TextOf(stripped));
        if (part == Part::Floating) hud.world->destroy(FloatingOf(stripped));
        pool.Release(&stripped);
        // A Ref turns empty when its object is destroyed, which a plain reference could not show.
        const Ref<GameObject> strippedRef = &stripped;

        engine::Random before = hud.world->random();
        // The spawn finds the missing part before it draws or attaches anything, destroys the
        // damaged text and gives up for this call. It does not retry, so the caller sees one
        // failure.
        EXPECT_FALSE(ui->SpawnMovementText(&player.transform(), "+10"));
        EXPECT_FALSE(strippedRef);
        EXPECT_EQ(hud.world->random().range(0.0f, 1.0f), before.range(0.0f, 1.0f));
        EXPECT_EQ(player.transform().children().size(), 0u);

        hud.Frame(kFrame);
        // The pool has nothing left to hand out, so this spawn gets a newly made text with both
        // parts in place.
        ASSERT_TRUE(ui->SpawnMovementText(&player.transform(), "+10"));
        ASSERT_EQ(player.transform().children().size(), 1u);
        GameObject& text = player.transform().children()[0]->gameObject();
        EXPECT_EQ(TextOf(text).text, "+10");
        EXPECT_TRUE(FloatingOf(text).IsAnimating());
    }
}

TEST_F(UIManagerTest, ASecondHudDestroysItsOwnObject) {
    StartWith(TwoLevels(0));
    // Held by Ref because the second HUD destroys this object as soon as it wakes, inside
    // addComponent. The reference returned by that call must not be used.
    Ref<GameObject> second = &hud.world->createObject("SecondCanvas");
    second->addComponent<UIManager>();
    EXPECT_FALSE(second);
    EXPECT_EQ(UIManager::Instance(*hud.world), ui);
    hud.Frame(kFrame);
    EXPECT_EQ(UIManager::Instance(*hud.world), ui);
    EXPECT_EQ(levelText->text, "Level 1");
}

}  // namespace
