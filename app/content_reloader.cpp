/*
 * Polls two content files by time and size and puts a changed one into the running game. endFrame
 * drives it all: it counts down the error display, and at each look passes both files through
 * look, which calls the file's reload method once its stamp has settled. A reload parses first and
 * replaces shared content only on success, so a refused file changes nothing but the error box and
 * the refusal count. The new data goes both to the shared content and to the objects already in
 * the world.
 */
#include "app/content_reloader.h"

#include <system_error>

#include "content/course_builder.h"
#include "content/ui_parts.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_element.h"
#include "game/progression/game_manager.h"

namespace app {

namespace {

// Over everything but the developer overlay.
constexpr int kErrorSortingOrder = 900;

// Reads both values without throwing. They are meaningful only when it returns true: a file can
// vanish between the two calls.
bool stat(const std::filesystem::path& path, std::filesystem::file_time_type& time,
          std::uintmax_t& size) {
    std::error_code ec;
    time = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    size = std::filesystem::file_size(path, ec);
    return !ec;
}

// The first error line a loader wrote, for the screen.
std::string firstError(const engine::LogCapture& log, const std::filesystem::path& file) {
    for (const engine::LogLine& line : log.lines())
        if (line.level == engine::LogLevel::Error) return line.text;
    // Reached when the loader failed without logging a line at error level.
    return file.string() + ": could not be read";
}

}  // namespace

ContentReloader::ContentReloader(std::filesystem::path contentDir,
                                 std::shared_ptr<content::GameContent> content)
    : content_(std::move(content)) {
    levels_.path = contentDir / "levels.json";
    course_.path = contentDir / "course.json";
    // These stamps are the baseline, so the files are not reloaded just because the game started.
    // A file missing now counts as changed once it appears.
    for (Watched* file : {&levels_, &course_}) stat(file->path, file->time, file->size);
}

void ContentReloader::endFrame(engine::World& world) {
    const float dt = world.time().unscaledDeltaTime;
    // The first test keeps a finished timer from firing again, so the canvas is destroyed once, on
    // the frame the time runs out. Unscaled time lets the message expire while game time stands
    // still.
    if (errorFor_ > 0 && (errorFor_ -= dt) <= 0) {
        if (errorCanvas_) world.destroy(*errorCanvas_);
        shownError_.clear();
    }
    if ((untilLook_ -= dt) > 0) return;
    // Set afresh rather than added to, so one long frame leads to one look and not to a burst of
    // them.
    untilLook_ = kLookSeconds;
    look(world, levels_, &ContentReloader::reloadLevels);
    look(world, course_, &ContentReloader::reloadCourse);
}

// Takes two looks to reload: the first sees a new stamp and stores it, the next finds it unchanged
// and reads the file. With looks 0.25 s apart, a file still growing at the second look waits for a
// third.
void ContentReloader::look(engine::World& world, Watched& file,
                           bool (ContentReloader::*reload)(engine::World&)) {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    if (!stat(file.path, time, size)) return;  // being replaced: look again later
    if (time != file.time || size != file.size) {
        file.time = time;
        file.size = size;
        file.changed = true;  // read it once it has stood still for a look
        return;
    }
    if (!file.changed) return;
    // Cleared before the reload, so a refused file is not parsed again at every look but only
    // after its next change.
    file.changed = false;
    if ((this->*reload)(world)) {
        ++reloads_;
    } else {
        ++refusals_;
    }
}

bool ContentReloader::reloadLevels(engine::World& world) {
    engine::LogCapture log;
    auto database = game::LevelDatabase::LoadFromFile(levels_.path);
    if (!database) {
        showError(world, firstError(log, levels_.path));
        engine::log::warning(levels_.path.string() +
                             " was not reloaded; the game goes on with the levels it had");
        return false;
    }
    // A new object is shared out instead of changing the old one, which stays alive and unaltered
    // for as long as something still holds it.
    auto levels = std::make_shared<const game::LevelDatabase>(std::move(*database));
    content_->levels = levels;
    // Without a progress manager in the world, the shared content alone carries the new levels.
    if (game::GameManager* manager = game::GameManager::Instance(world))
        manager->levelDatabase = levels;
    engine::log::info("Reloaded " + levels_.path.string());
    return true;
}

bool ContentReloader::reloadCourse(engine::World& world) {
    engine::LogCapture log;
    std::optional<content::CourseLayout> layout = content::loadCourse(course_.path);
    if (!layout) {
        showError(world, firstError(log, course_.path));
        engine::log::warning(course_.path.string() +
                             " was not reloaded; the game goes on with the course it had");
        return false;
    }
    content_->course = std::make_shared<const content::CourseLayout>(std::move(*layout));
    // Only the game scene has a course; the others use the new one when it loads.
    if (engine::GameObject* old = world.find("Course")) {
        world.destroy(*old);
        content::buildCourse(world, *content_->course);
        // The start point is moved separately because its place and heading also come from the
        // layout. Only the yaw is set, so it stays upright.
        if (engine::GameObject* start = world.find("StartPoint")) {
            start->transform().setPosition(content_->course->startPosition);
            start->transform().setRotation(
                engine::math::fromEuler(0, content_->course->startYaw, 0));
        }
    }
    engine::log::info("Reloaded " + course_.path.string());
    return true;
}

void ContentReloader::showError(engine::World& world, const std::string& text) {
    // A newer error replaces the one on screen and restarts its time, so two boxes never lie on
    // top of each other.
    if (errorCanvas_) world.destroy(*errorCanvas_);
    engine::GameObject& canvas =
        content::createScreenCanvas(world, "ContentErrorCanvas", kErrorSortingOrder).gameObject();
    // A scene load must not take the message away before its time is up.
    world.dontDestroyOnLoad(canvas);
    // Anchored across the full width at mid-height: 120 units narrower than the canvas and 180
    // high.
    engine::GameObject& box = engine::ui::createElement(
        world, canvas, "ContentError", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-120, 180});
    content::addImage(box, {0.35f, 0.02f, 0.02f, 0.9f}, nullptr, false);
    engine::ui::Text& label = content::addLabel(content::fillElement(world, box, "ContentErrorText"),
                                                text, 34, {1, 0.9f, 0.9f, 1}, false);
    label.alignment = engine::ui::TextAnchor::MiddleCenter;
    errorCanvas_ = &canvas;
    errorFor_ = kErrorSeconds;
    shownError_ = text;
}

}  // namespace app
