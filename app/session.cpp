#include "app/session.h"

#include <cstdio>
#include <system_error>

#include "app/engine_setup.h"
#include "app/summary.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/sqlite_store.h"
#include "game/progression/game_manager.h"

namespace app {
namespace {

constexpr long kDefaultHeadlessFrames = 600;

bool runFinished(const engine::World& world, const RunOptions& options, long framesRun) {
    if (world.quitRequested()) return true;
    if (options.frames && framesRun >= *options.frames) return true;
    if (options.seconds && world.time().time >= *options.seconds - 1e-9) return true;
    if (!options.frames && !options.seconds && framesRun >= kDefaultHeadlessFrames) return true;
    return false;
}

}  // namespace

int runSession(const RunOptions& options) {
    engine::log::setStderrEnabled(!options.quiet);
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "pacerun: cannot create the data folder %s: %s\n", options.dataDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    if (!engine::log::setFile(options.dataDir / "pacerun.log"))
        engine::log::warning("Cannot write the log file in " + options.dataDir.string());
    if (!options.headless)
        engine::log::info("No window support in this build yet; running headless.");

    engine::World world(options.seed);
    world.setStore(engine::SqliteStore::open(options.dataDir));
    installSystems(world, options, content::loadCourseLayout(options.contentDir));
    world.setBuildList({content::gameScene(options.contentDir)});
    world.loadSceneNow(0);

    long framesRun = 0;
    while (!runFinished(world, options, framesRun)) {
        world.step(options.frameSeconds);
        ++framesRun;
        if (framesRun == 1 && options.setLevel && game::GameManager::Instance)
            game::GameManager::Instance->SetCurrentLevel(*options.setLevel);
    }
    world.store().flush();
    std::printf("%s\n", summaryLine(world, framesRun).c_str());
    return 0;
}

}  // namespace app
