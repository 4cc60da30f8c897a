#include "app/session.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "app/ad_network_view.h"
#include "app/balance_report.h"
#include "app/content_reloader.h"
#include "app/dev_overlay.h"
#include "app/engine_setup.h"
#include "app/run_recording.h"
#include "app/stop_signals.h"
#include "app/summary.h"
#include "content/ad_settings.h"
#include "content/front_end/front_end_scenes.h"
#include "content/game_scene.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/device.h"
#include "engine/platform/sdl/sdl_url_opener.h"
#include "engine/platform/url_opener.h"
#include "engine/render/render_system.h"
#include "engine/store/sqlite_store.h"
#include "game/progression/game_manager.h"
#include "services/sim/simulators.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultHeadlessFrames = 600;
// A headless run towards --seconds of game time whose game stays frozen (time scale 0, the ads
// panel waiting for a press nobody makes) this long in frame time cannot get there.
constexpr double kFrozenRunLimitSeconds = 120;
constexpr int kExitIncompleteContent = 2;

// Said after the summary, so a designer's script that reads the last lines sees why the numbers
// above cannot be trusted.
void reportUnusedContent(const std::vector<std::filesystem::path>& files) {
    std::string names;
    for (const auto& file : files) names += (names.empty() ? "" : ", ") + file.string();
    engine::log::error("The run played without content that could not be loaded: " + names);
}

// The progress a run made is lost when the store could not save it.
void reportUnsavedProgress(const engine::KeyValueStore& store) {
    const std::size_t count = store.unsavedCount();
    engine::log::error("The run's progress was not saved: " + std::to_string(count) +
                       (count == 1 ? " change" : " changes") + " could not be written (" +
                       store.unsavedReason() + ")");
}

// A window runs until it is closed (or Escape) unless a length was asked for.
bool runFinished(const engine::World& world, const RunOptions& options, long framesRun,
                 bool windowed) {
    if (world.quitRequested() || stopSignal() != 0) return true;
    if (options.frames && framesRun >= *options.frames) return true;
    if (options.seconds && world.time().time >= *options.seconds - 1e-9) return true;
    if (!options.frames && !options.seconds && !windowed && framesRun >= kDefaultHeadlessFrames)
        return true;
    return false;
}

// The screenshot is drawn to a side file first and moved into place once written, so a failed
// write never leaves a broken picture or destroys an older one.
class ScreenshotWriter {
public:
    explicit ScreenshotWriter(std::filesystem::path path) : path_(std::move(path)) {
        partial_ = path_;
        partial_ += ".part";
        std::error_code ec;
        std::filesystem::remove(partial_, ec);
    }

    // Asks for the coming frame's picture.
    void request(engine::render::RenderSystem& renderer) {
        renderer.requestScreenshot(partial_);
        requested_ = true;
    }

    // Draws the world's present state when no frame was captured (the run ended early).
    bool finish(engine::World& world, engine::render::RenderSystem& renderer) {
        if (!requested_) renderer.screenshot(world, partial_);
        std::error_code ec;
        if (!std::filesystem::exists(partial_, ec)) {
            engine::log::error("Screenshot '" + path_.string() + "' was not written");
            return false;
        }
        std::filesystem::rename(partial_, path_, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(partial_, ignored);
            engine::log::error("Screenshot '" + path_.string() +
                               "' cannot be put in place: " + ec.message());
            return false;
        }
        engine::log::info("Screenshot written to " + path_.string());
        return true;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path partial_;
    bool requested_ = false;
};

// Real frame times for windowed play, with the world's target frame rate as a cap.
class FrameClock {
public:
    float next(const engine::World& world, float firstFrame) {
        const int target = world.time().targetFrameRate;
        if (target > 0 && started_) {
            const auto due = last_ + std::chrono::duration<double>(1.0 / target);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        const auto now = Clock::now();
        const float seconds =
            started_ ? std::chrono::duration<float>(now - last_).count() : firstFrame;
        last_ = now;
        started_ = true;
        return seconds;
    }

private:
    Clock::time_point last_{};
    bool started_ = false;
};

// Read before anything is touched, so a refused script leaves no trace. Its problems are logged
// as errors naming the file, the entry and the field (so they show under --quiet too).
std::optional<engine::input::InputScript> loadInputScript(const RunOptions& options,
                                                          bool& refused) {
    refused = false;
    if (!options.inputScript) return std::nullopt;
    auto script = engine::input::InputScript::loadFile(*options.inputScript);
    if (script) return script;
    std::fprintf(stderr, "pacerun: --input-script %s was refused\n",
                 options.inputScript->c_str());
    refused = true;
    return std::nullopt;
}

// Loads a file the run cannot start without (a scenario, the settings): on a problem, after the
// loader's error lines, one line says which option was refused.
template <class Load>
auto loadRequired(const char* option, const std::filesystem::path& file, Load load)
    -> decltype(load(file)) {
    auto loaded = load(file);
    if (loaded) return loaded;
    std::fprintf(stderr, "pacerun: %s %s was refused; the game does not start\n", option,
                 file.c_str());
    return loaded;
}

template <class Load>
auto loadRequiredOrDefault(const char* option,
                           const std::optional<std::filesystem::path>& given,
                           const std::filesystem::path& contentFile, Load load,
                           std::vector<std::filesystem::path>& missing)
    -> decltype(load(contentFile)) {
    std::error_code ec;
    if (!given && !std::filesystem::exists(contentFile, ec)) {
        engine::log::error(contentFile.string() +
                           ": file not found; the run goes on with built-in defaults");
        missing.push_back(contentFile);
        return std::make_optional(typename decltype(load(contentFile))::value_type{});
    }
    return loadRequired(option, given.value_or(contentFile), load);
}

void applyDeviceConditions(engine::World& world, const RunOptions& options) {
    engine::Device& device = engine::device(world);
    if (options.deviceMemoryMB) device.setSystemMemoryMB(*options.deviceMemoryMB);
    if (options.reachability) device.setInternetReachability(*options.reachability);
    engine::log::info("Device: " + std::to_string(device.systemMemoryMB()) + " MB, internet " +
                      std::string(engine::toString(device.internetReachability())));
}

}  // namespace

std::vector<std::filesystem::path> prepareWorld(engine::World& world, const RunOptions& options,
                                                Display& display) {
    const auto gameContent =
        std::make_shared<content::GameContent>(content::loadGameContent(options.contentDir));
    installSystems(world, options, *gameContent->course, display);
    // A recorded run and its replay play the content they started with: a reload would be a
    // change no recording holds.
    const bool recorded = options.record || options.replay;
    if ((display.kind == DisplayKind::Window || options.watchContent) && !recorded)
        world.addSystem<ContentReloader>(options.contentDir, gameContent);
    else if (options.watchContent)
        engine::log::warning("--watch-content is off in a recorded or replayed run");
    world.setBuildList({content::splashScene(), content::modeChoiceScene(),
                        content::mainMenuScene(gameContent->menu),
                        content::gameScene(std::shared_ptr<const content::GameContent>(gameContent))});
    // A player meets the splash first; a run nobody watches plays the game.
    const int gameScene = static_cast<int>(world.buildList().size()) - 1;
    world.loadSceneNow(options.scene.value_or(display.kind == DisplayKind::Window ? 0 : gameScene));
    return gameContent->failed;
}

namespace {

// The run itself; `balance`, when given, watches every frame of it, and so does `afterFrame`.
int playSession(const RunOptions& given, BalanceRecorder* balance,
                const FrameObserver& afterFrame) {
    // A replay is the recorded run: its options, its frame times, its events.
    std::optional<Recording> replay;
    if (given.replay && !(replay = loadReplay(given))) return 2;
    const RunOptions options = replay ? replayOptions(given, *replay) : given;
    if (std::string error; options.record && !recordingWritable(*options.record, error)) {
        std::fprintf(stderr, "pacerun: --record %s: %s\n", options.record->c_str(), error.c_str());
        return 1;
    }
    bool scriptRefused = false;
    std::optional<engine::input::InputScript> inputScript =
        loadInputScript(options, scriptRefused);
    if (scriptRefused) return 2;
    // The scenario and the settings: a file given on the command line, or the content folder's.
    // One that is there but wrong stops the run before it starts; the content folder's, when it
    // is missing, is played without (built-in scenario, no keys) and reported at the end.
    std::vector<std::filesystem::path> missingContent;
    std::optional<services::sim::Scenario> scenario = loadRequiredOrDefault(
        "--scenario", options.scenario, options.contentDir / "scenario.json",
        [](const std::filesystem::path& f) { return services::sim::loadScenario(f); },
        missingContent);
    if (!scenario) return 2;
    std::optional<content::AdSettings> settings = loadRequiredOrDefault(
        "--settings", options.settings, options.contentDir / "settings.json",
        [](const std::filesystem::path& f) { return content::loadAdSettings(f); }, missingContent);
    if (!settings) return 2;
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "pacerun: cannot create the data folder %s: %s\n",
                     options.dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    if (!engine::log::setFile(options.dataDir / "pacerun.log"))
        engine::log::warning("Cannot write the log file in " + options.dataDir.string());

    // Declared before the world, so the GL context outlives the renderer that uses it.
    std::string displayError;
    Display display = openDisplay(options, displayError);
    if (!displayError.empty()) {
        engine::log::error("Screenshot: " + displayError);
        return 1;
    }
    const bool windowed = display.kind == DisplayKind::Window;

    engine::World world(options.seed);
    // Pages open in the desktop's browser only when someone is at the screen to read them.
    if (windowed) engine::sdl::useDesktopUrlOpener(engine::urlOpener(world));
    if (options.now) {
        world.wallClock().startAt(*options.now);
        engine::log::info("Wall clock starts at " + engine::WallClock::format(*options.now));
    } else if (options.record) {
        // A recorded clock advances with the frame times, so its replay reads the same dates.
        world.wallClock().startAt(world.wallClock().now());
    }
    if (replay)
        world.wallClock().setLocalOffset(std::chrono::seconds{replay->utcOffsetSeconds});
    else if (options.record)
        world.wallClock().setLocalOffset(
            std::chrono::seconds{world.wallClock().local().utcOffsetSeconds});
    world.setStore(engine::SqliteStore::open(options.dataDir));
    if (replay && !prepareReplayData(*replay, world.store(), options.dataDir, options.quiet))
        return 2;
    applyDeviceConditions(world, options);
    std::optional<Recording> recordingStart;
    if (options.record) recordingStart = recordingHeader(world, options, options.dataDir);
    services::sim::SimulatorOptions simulatorOptions{*std::move(scenario), options.seed,
                                                     options.dataDir};
    // The ads are drawn as a real SDK would; with nobody at the screen they close themselves.
    simulatorOptions.drawAds = true;
    simulatorOptions.autoCloseAds = replay ? replay->autoCloseAds : options.autoplay || !windowed;
    const bool autoCloseAds = simulatorOptions.autoCloseAds;
    auto& simulators = services::sim::Simulators::install(world, std::move(simulatorOptions));
    for (const std::string& secret : settings->secrets()) simulators.records().addSecret(secret);
    world.state<content::AdSettings>() = *std::move(settings);
    std::vector<std::filesystem::path> unusedContent = prepareWorld(world, options, display);
    unusedContent.insert(unusedContent.end(), missingContent.begin(), missingContent.end());
    const bool overlayInstalled =
        replay ? replay->overlay != Recording::Overlay::None : windowed || options.overlay;
    if (overlayInstalled) installDevOverlay(world, &simulators.records(), options.overlay);
    auto& input = *world.system<engine::input::InputSystem>();
    if (inputScript) input.setScript(*std::move(inputScript));
    if (replay) input.setScript(std::move(replay->events));
    std::optional<RunRecorder> recorder;
    if (recordingStart) {
        Recording& header = *recordingStart;
        header.width = static_cast<int>(input.screenSize().x);
        header.height = static_cast<int>(input.screenSize().y);
        header.scene = world.activeSceneIndex();
        header.autoCloseAds = autoCloseAds;
        header.overlay = !overlayInstalled ? Recording::Overlay::None
                         : options.overlay ? Recording::Overlay::Shown
                                           : Recording::Overlay::Hidden;
        recorder.emplace(*options.record, std::move(header));
        recorder->listen(input);
    }
    world.addSystem<AdNetworkView>(simulators.adNetwork());
    auto& renderer = *world.system<engine::render::RenderSystem>();

    std::optional<ScreenshotWriter> screenshot;
    if (options.screenshot) screenshot.emplace(*options.screenshot);
    FrameClock clock;
    // A window that plays a recording back shows it at the recorded pace.
    Clock::time_point replayDue = Clock::now();
    long framesRun = 0;
    // Once the game scene has started (the first frame, or after the front end).
    int levelToSet = options.setLevel.value_or(0);  // 0: nothing (left) to set
    // The report starts from the level the run starts in: after --set-level, when given.
    if (balance && levelToSet == 0) balance->observe(world);
    double frozenFor = 0;
    bool stuckFrozen = false;
    while (!runFinished(world, options, framesRun, windowed)) {
        if (!windowed && options.seconds) {
            frozenFor = world.time().timeScale > 0 ? 0 : frozenFor + world.time().unscaledDeltaTime;
            if (frozenFor >= kFrozenRunLimitSeconds) {
                stuckFrozen = true;
                break;
            }
        }
        if (screenshot && options.frames && framesRun + 1 == *options.frames)
            screenshot->request(renderer);
        const bool realTime = windowed && !options.fixedFrameTime;
        float frameSeconds =
            realTime ? clock.next(world, options.frameSeconds) : options.frameSeconds;
        if (replay) {
            frameSeconds = replay->frameTimes[static_cast<std::size_t>(framesRun)];
            if (windowed) {
                replayDue += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(frameSeconds));
                std::this_thread::sleep_until(replayDue);
            }
        }
        if (recorder) recorder->beginFrame(framesRun, frameSeconds);
        world.step(frameSeconds);
        ++framesRun;
        if (afterFrame) afterFrame(world, framesRun);
        if (levelToSet > 0)
            if (game::GameManager* manager = game::GameManager::Instance(world)) {
                manager->SetCurrentLevel(levelToSet);
                levelToSet = 0;
            }
        if (balance && levelToSet == 0) balance->observe(world);
    }
    if (const int signal = stopSignal())
        engine::log::info("Stopped by signal " + std::to_string(signal) + " after " +
                          std::to_string(framesRun) + " frames");
    simulators.shutdown();  // no SDK callback runs once the world starts tearing down
    if (options.now)
        engine::log::info("Wall clock at the end of the run: " +
                          engine::WallClock::format(world.wallClock().now()));
    const bool screenshotOk = !screenshot || screenshot->finish(world, renderer);
    // The summary counts what the store could not save after a bounded wait for the last commit;
    // closing the store names it in an error line.
    const bool saved = world.store().finishSaving(engine::SqliteStore::kCloseWait);
    const bool recordingOk = !recorder || recorder->finish(options.quiet);
    engine::anim::poseCulledRigs(world);  // the state fingerprint reads every bone
    std::printf("%s\n", summaryLine(world, framesRun).c_str());
    if (!unusedContent.empty()) reportUnusedContent(unusedContent);
    if (!saved) reportUnsavedProgress(world.store());
    if (stuckFrozen) {
        char message[200];
        std::snprintf(message, sizeof message,
                      "The game stood frozen (time scale 0) for %.0f s of frame time at %.2f s of "
                      "game time, so --seconds %g was never reached; the run stops",
                      kFrozenRunLimitSeconds, world.time().time, *options.seconds);
        engine::log::error(message);
        return 1;
    }
    if (!screenshotOk || !saved || !recordingOk) return 1;
    return unusedContent.empty() ? 0 : kExitIncompleteContent;
}

}  // namespace

int runSession(const RunOptions& options, const FrameObserver& afterFrame) {
    if (options.probeWindow) return probeWindow(options);
    // --quiet keeps the error lines on standard error: a failed run still says why there.
    engine::log::setStderrEnabled(true);
    engine::log::setStderrMinimumLevel(options.quiet ? engine::LogLevel::Error
                                                     : engine::LogLevel::Info);
    if (options.plotBalance)
        return plotBalanceFiles(*options.plotBalance, options.plotBalanceTables);
    installStopSignals();
    std::optional<BalanceReport> balance;
    if (options.balanceReport) {
        std::string error;
        balance = BalanceReport::open(*options.balanceReport, error);
        if (!balance) {
            std::fprintf(stderr, "pacerun: --balance-report: %s\n", error.c_str());
            return 1;
        }
    }
    const int status =
        playSession(options, balance ? &balance->recorder() : nullptr, afterFrame);
    // A run that failed before the game started has said why; it leaves no report.
    if (!balance || (status != 0 && balance->recorder().levels().empty())) return status;
    // The world and its display are gone: the plot opens a surface of its own.
    return balance->write() ? status : 1;
}

}  // namespace app
