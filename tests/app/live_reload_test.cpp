// Designer data saved while the game runs: the level catalogue and the course are put into
// effect within a second; a broken save leaves the game on what it had and shows the error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/content_reloader.h"
#include "app/display.h"
#include "app/session.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "tests/support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the first `from` in the file by `to`.
void edit(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string text = readText(file);
    const auto at = text.find(from);
    // A fatal assertion leaves only this function: the file stays as it was and the calling test
    // runs on. The text must match the shipped file exactly, spacing included.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of the statement, so the whole text is written before
    // the next frame looks at the file.
    std::ofstream(file) << text;
}

class LiveReload : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setStderrEnabled(false);
        content = scratch / "content";
        // The tests edit this copy, so the shipped content stays untouched for other tests.
        std::filesystem::copy(PACERUN_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive);
        options.headless = true;
        options.watchContent = true;
        options.contentDir = content;
        app::prepareWorld(world, options, display);
        reloader = world.system<app::ContentReloader>();
        // Lets the game run on the shipped data before a test saves anything.
        frames(5);
    }
    void TearDown() override { engine::log::setStderrEnabled(true); }
    // Sixty frames are one second of stepped time, however fast the machine gets through them.
    void frames(int count) {
        for (int i = 0; i < count; ++i) world.step(1.0f / 60.0f);
    }
    game::GameManager& manager() { return *game::GameManager::Instance(world); }

    // Declared first and so destroyed last, after the world that reads its content from here.
    pacerun_test::TempDir scratch;
    std::filesystem::path content;
    app::RunOptions options;
    app::Display display;
    engine::World world{3};
    app::ContentReloader* reloader = nullptr;
};

TEST_F(LiveReload, ASavedCatalogueGivesTheNextLevelItsNewSpeed) {
    ASSERT_TRUE(reloader);
    edit(content / "levels.json", R"({"levelNumber": 2, "requiredPoints": 240, "score": 11, "speed": 5})",
         R"({"levelNumber": 2, "requiredPoints": 240, "score": 11, "speed": 9})");
    frames(60);  // within a second
    // Exactly one: a single save must not be counted again on later frames.
    EXPECT_EQ(reloader->reloads(), 1);
    // Whatever is left over from level 1 is below the 240 points level 2 requires, so the game
    // stops at level 2.
    manager().AddPoints(200);  // completes level 1
    frames(1);
    EXPECT_EQ(manager().CurrentLevelNumber(), 2);
    EXPECT_EQ(manager().CurrentMoveSpeed(), 9.0f);
    const auto* motor = world.findObjectOfType<Pacekit::ThirdPersonController>();
    ASSERT_TRUE(motor);
    // The new speed has to reach the controller that moves the character, not just the manager.
    EXPECT_EQ(motor->MoveSpeed, 9.0f);
}

TEST_F(LiveReload, ABrokenSaveKeepsTheOldDataAndShowsTheErrorForFiveSeconds) {
    ASSERT_TRUE(reloader);
    const std::string good = readText(content / "levels.json");
    // Half of the JSON leaves its brackets unclosed, so it cannot parse. The full text stays in
    // memory to be written back later.
    std::ofstream(content / "levels.json") << good.substr(0, good.size() / 2);  // half written
    frames(60);
    EXPECT_EQ(reloader->reloads(), 0);
    // One refusal after 60 frames: the same broken file is not refused anew while it stays
    // unchanged.
    EXPECT_EQ(reloader->refusals(), 1);
    EXPECT_NE(reloader->shownError().find("levels.json"), std::string::npos)
        << reloader->shownError();
    EXPECT_TRUE(world.find("ContentError"));
    manager().AddPoints(200);
    frames(1);
    EXPECT_EQ(manager().CurrentMoveSpeed(), 5.0f) << "the old catalogue";
    // The error came up during the first 60 frames, so by the end of these 300 it has had its full
    // five seconds.
    frames(5 * 60);
    EXPECT_FALSE(world.find("ContentError")) << "gone after five seconds";
    // The rest of the save arrives: now it is used.
    std::ofstream(content / "levels.json") << good;
    frames(60);
    // Counts although the text equals what the game already runs on; the refused save added
    // nothing.
    EXPECT_EQ(reloader->reloads(), 1);
}

TEST_F(LiveReload, ASavedCourseIsRebuiltAroundTheCharacter) {
    ASSERT_TRUE(reloader);
    // This pointer is used again after the reload, so the test relies on the rebuild keeping the
    // character's object.
    engine::GameObject* player = world.findWithTag("Player");
    ASSERT_TRUE(player);
    const engine::Vec3 before = player->transform().position();
    edit(content / "course.json", R"("name": "WallEast", "position": [32.5, 1, 0])",
         R"("name": "WallEast", "position": [30, 1, 0])");
    frames(60);
    EXPECT_EQ(reloader->reloads(), 1);
    // Looked up by name only after the reload, because the rebuild may have replaced the wall's
    // object.
    engine::GameObject* wall = world.find("WallEast");
    ASSERT_TRUE(wall);
    EXPECT_FLOAT_EQ(wall->transform().position().x, 30.0f);
    EXPECT_NEAR(glm::length(player->transform().position() - before), 0, 0.05f);
    // In two seconds a character without ground would fall far more than the 0.05 allowed below.
    frames(120);  // the rebuilt start platform holds the character up
    EXPECT_NEAR(player->transform().position().y, before.y, 0.05f);
}

}  // namespace
