#pragma once
// Live reload of the designer data: while the game runs (in a window, or with --watch-content),
// a saved content/levels.json or content/course.json is put into effect within a second, without
// a restart. The level catalogue is read again and handed to the progress manager (the next
// level's requirement and speed come from it); the course is rebuilt around the character,
// which stays where it is. A file is read once it has stayed unchanged for one look (so a save
// in progress is not taken half-written); a file with errors leaves the running data as it was
// and shows its first error on the screen for five seconds. Later loads of the game scene use
// what was reloaded.
#include <filesystem>
#include <memory>
#include <string>

#include "content/game_scene.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {
class GameObject;
}

namespace app {

class ContentReloader : public engine::System {
public:
    static constexpr float kLookSeconds = 0.25f;   // between two looks at the files (frame time)
    static constexpr float kErrorSeconds = 5.0f;   // the error stays on the screen this long

    ContentReloader(std::filesystem::path contentDir, std::shared_ptr<content::GameContent> content);

    void endFrame(engine::World& world) override;
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::EndFrame),
                engine::systemOrder::kDrivers};
    }

    int reloads() const { return reloads_; }
    int refusals() const { return refusals_; }
    // The error on the screen, empty when none is.
    const std::string& shownError() const { return shownError_; }

private:
    struct Watched {
        std::filesystem::path path;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool changed = false;  // seen changed at the last look, not read yet
    };
    void look(engine::World& world, Watched& file, bool (ContentReloader::*reload)(engine::World&));
    bool reloadLevels(engine::World& world);
    bool reloadCourse(engine::World& world);
    void showError(engine::World& world, const std::string& text);

    std::shared_ptr<content::GameContent> content_;
    Watched levels_, course_;
    float untilLook_ = kLookSeconds;
    float errorFor_ = 0;
    std::string shownError_;
    engine::Ref<engine::GameObject> errorCanvas_;
    int reloads_ = 0;
    int refusals_ = 0;
};

}  // namespace app
