/*
 * Checks the report folder before a run, then turns the recorder's rows into a table and a
 * picture, or draws saved tables into one picture. Every picture goes through writePlot, and
 * tables and pictures alike are written under a side name and renamed by putInPlace, so a final
 * name is given only to a complete file. The helpers return false with a reason in `error`; the
 * public functions add the context and log it. BalanceReport has a private constructor, so a
 * report starts with open, and write comes after the recorder has watched the run.
 */
#include "app/balance_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "app/balance_plot.h"
#include "engine/core/log.h"
#include "engine/render/image.h"

namespace app {
namespace {

void reportError(const std::string& message) {
    engine::log::error(message);
}

// Adds to the whole name, so levels.csv becomes levels.csv.part. The side file lies in the
// target's own folder, which lets putInPlace rename it instead of copying.
std::filesystem::path sideFile(const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    partial += ".part";
    return partial;
}

// Moves a finished side file into place; on failure removes it and says why.
bool putInPlace(const std::filesystem::path& partial, const std::filesystem::path& path,
                std::string& error) {
    std::error_code ec;
    // Replaces a file already at `path`, so a second report into the same folder takes the place
    // of the first.
    std::filesystem::rename(partial, path, ec);
    if (!ec) return true;
    std::filesystem::remove(partial, ec);
    error = path.string() + " cannot be put in place: " + ec.message();
    return false;
}

bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    const std::filesystem::path partial = sideFile(path);
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        error = path.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes the buffered bytes, so a full disk may show up only here. Both results must
    // hold before the file is moved; an empty text passes too, as 0 of 0 bytes.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        error = path.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return putInPlace(partial, path, error);
}

// Draws `runs` and writes the picture to `png`.
bool writePlot(const std::filesystem::path& png, const std::vector<BalanceRun>& runs,
               std::string& error) {
    std::string drawError;
    const std::optional<engine::render::Image> picture = drawBalancePlot(runs, drawError);
    if (!picture) {
        error = png.string() + " cannot be drawn: " + drawError;
        return false;
    }
    const std::filesystem::path partial = sideFile(png);
    if (!engine::render::writePng(partial, *picture)) {
        error = png.string() + " cannot be written";
        return false;
    }
    return putInPlace(partial, png, error);
}

}  // namespace

std::optional<BalanceReport> BalanceReport::open(const std::filesystem::path& dir,
                                                 std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists is no error for create_directories. With `ec` clear in the
    // message below, the path was looked at and is something other than a folder.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        error = "cannot make the balance report folder " + dir.string() + ": " +
                (ec ? ec.message() : "it is not a folder");
        return std::nullopt;
    }
    // The probe takes the side name, so the check leaves a levels.csv from an earlier run as it
    // was.
    const std::filesystem::path probe = sideFile(dir / "levels.csv");
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) {
        error = "cannot write the balance report in " + dir.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::fclose(file);
    std::filesystem::remove(probe, ec);
    return BalanceReport(dir);
}

bool BalanceReport::write() const {
    const std::vector<LevelReached>& levels = recorder_.levels();
    if (levels.empty()) {
        reportError("No balance report: the run reached no level (the game scene never started)");
        return false;
    }
    const std::filesystem::path csv = dir_ / "levels.csv";
    std::string error;
    if (!writeText(csv, formatBalanceCsv(levels), error)) {
        reportError("Balance report: " + error);
        return false;
    }
    engine::log::info("Balance report: " + std::to_string(levels.size()) + " levels written to " +
                      csv.string());
    const std::filesystem::path png = dir_ / "levels.png";
    // The rows come straight from the recorder; the table just written is not read back.
    if (!writePlot(png, {BalanceRun{csv.string(), levels}}, error)) {
        reportError("Balance report: " + error + "; " + csv.string() + " was written");
        return false;
    }
    engine::log::info("Balance plot written to " + png.string());
    return true;
}

int plotBalanceFiles(const std::filesystem::path& png,
                     const std::vector<std::filesystem::path>& csvs) {
    std::vector<BalanceRun> runs;
    for (const std::filesystem::path& csv : csvs) {
        std::optional<BalanceRun> run = readBalanceCsv(csv);
        // The first refused table ends the call before writePlot, so a picture already at `png`
        // stays untouched.
        if (!run) {
            reportError("--plot-balance: " + csv.string() + " was refused; nothing is drawn");
            return 2;
        }
        runs.push_back(*std::move(run));
    }
    std::string error;
    if (!writePlot(png, runs, error)) {
        reportError("--plot-balance: " + error);
        return 1;
    }
    engine::log::info("Balance plot of " + std::to_string(runs.size()) + " runs written to " +
                      png.string());
    return 0;
}

}  // namespace app
