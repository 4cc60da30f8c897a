#pragma once
// The balance report's table: one row per level a run reached, written as levels.csv with the
// header `level,time_reached_s,points,walking_speed,knockouts`, and read back for plotting.
//   level           the level number
//   time_reached_s  game time (scaled seconds) from the start of the game to when the level
//                   began; the level the game started in is at 0
//   points          the points the run had earned in total when the level began (0 at the start;
//                   the surplus an award carried into the level included)
//   walking_speed   the level's walking speed in m/s; empty when the catalogue has no such level
//   knockouts       knock-outs while the level was current
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kBalanceCsvHeader =
    "level,time_reached_s,points,walking_speed,knockouts";

struct LevelReached {
    int level = 1;
    // Empty only in a table read from a file whose cell could not be read: a gap in the plot.
    std::optional<double> timeReached;
    std::int64_t points = 0;
    std::optional<double> walkingSpeed;
    int knockouts = 0;
};

// One run's table, with the name its line carries in a plot's legend.
struct BalanceRun {
    std::string name;
    std::vector<LevelReached> levels;
};

std::string formatBalanceCsv(const std::vector<LevelReached>& levels);

// Reads a table written by formatBalanceCsv (or edited by hand). A row whose level cannot be
// read is left out and a cell that cannot be read is left empty, each with a warning naming the
// file, the line and the column, so a damaged table still plots, with a gap. Nullopt, with an
// error naming the file, when it cannot be opened or its first line is not the header.
std::optional<BalanceRun> readBalanceCsv(const std::filesystem::path& path);

}  // namespace app
