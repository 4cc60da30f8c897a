/*
 * Turns the levels a run reached into CSV text and reads such a table back. Reading goes from line
 * to cells to typed values: the header must match, then each row is split, checked for its cell
 * count and parsed column by column. A bad header or an unopenable file ends the read, a row
 * without a usable level is skipped, and any other bad cell costs only its own value.
 */
#include "app/balance_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "engine/core/log.h"

namespace app {
namespace {

// The highest level a table may name (as --set-level), so a plot's axis stays countable.
constexpr int kMaxLevel = 1000000;

// The values index both a row's cells and kColumnNames, so their order must match the header and
// the order in which formatBalanceCsv prints. kColumns is the count and must stay last.
enum Column { kLevel, kTime, kPoints, kSpeed, kKnockouts, kColumns };
constexpr const char* kColumnNames[kColumns] = {"level", "time_reached_s", "points",
                                                "walking_speed", "knockouts"};

// Dropping '\r' as well lets a file with CRLF line ends pass the header comparison.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) out.push_back(trimmed(cell));
    // getline yields no cell after a final comma. Without this, "7,,0,," would give four cells
    // instead of five and the row would be rejected.
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// The whole text must be one number: "12abc", or "3.5" for an int, stops before the end and is
// refused, as is a value too large for the type. from_chars also accepts "inf" and "nan" for
// floating point, hence the finite check.
template <class Number>
std::optional<Number> parse(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The cells of one row. An empty cell is a value nobody recorded; anything else must read as a
// number, or it is reported and read as empty.
struct RowReader {
    // Both are references, so a reader must not outlive the row and the prefix it was made from.
    const std::vector<std::string>& row;
    const std::string& where;

    template <class Number>
    std::optional<Number> get(Column column) const {
        // The index is unchecked; readBalanceCsv makes sure of the cell count before it creates a
        // reader.
        if (row[column].empty()) return std::nullopt;
        std::optional<Number> value = parse<Number>(row[column]);
        if (!value)
            engine::log::warning(where + "column \"" + kColumnNames[column] +
                                 "\": expected a number, got \"" + row[column] + "\"");
        return value;
    }
};

}  // namespace

// Level 2 at 12.5 s with 300 points, speed 1.5 and one knock-out becomes "2,12.500,300,1.50,1". A
// missing time or speed leaves nothing between its commas, which reads back as missing.
std::string formatBalanceCsv(const std::vector<LevelReached>& levels) {
    std::string out = std::string(kBalanceCsvHeader) + "\n";
    // Large enough for the longest row: 11 + 31 + 20 + 31 + 11 characters of values and 5
    // separators make 109.
    char row[160];
    for (const LevelReached& level : levels) {
        char speed[32] = "";
        if (level.walkingSpeed) std::snprintf(speed, sizeof speed, "%.2f", *level.walkingSpeed);
        char time[32] = "";
        if (level.timeReached) std::snprintf(time, sizeof time, "%.3f", *level.timeReached);
        std::snprintf(row, sizeof row, "%d,%s,%lld,%s,%d\n", level.level, time,
                      static_cast<long long>(level.points), speed, level.knockouts);
        out += row;
    }
    return out;
}

std::optional<BalanceRun> readBalanceCsv(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) {
        engine::log::error(path.string() + ": cannot be opened");
        return std::nullopt;
    }
    std::string line;
    if (!std::getline(file, line) || trimmed(line) != kBalanceCsvHeader) {
        engine::log::error(path.string() + ": line 1: expected the header \"" +
                           std::string(kBalanceCsvHeader) + "\"");
        return std::nullopt;
    }
    BalanceRun run;
    run.name = path.string();
    // Counting starts at 2 because the header is already consumed. Skipped and blank lines count
    // too, so a warning names the line an editor shows.
    for (int lineNumber = 2; std::getline(file, line); ++lineNumber) {
        if (trimmed(line).empty()) continue;
        const std::vector<std::string> row = cells(line);
        const std::string where = path.string() + ": line " + std::to_string(lineNumber) + ": ";
        if (row.size() != kColumns) {
            engine::log::warning(where + "expected " + std::to_string(kColumns) +
                                 " comma-separated cells, got " + std::to_string(row.size()) +
                                 "; the row is left out");
            continue;
        }
        const RowReader cell{row, where};
        const std::optional<int> level = cell.get<int>(kLevel);
        // The lower bound matters to BalancePlotScale, which uses level 0 to mean that none has
        // been seen yet.
        if (!level || *level < 1 || *level > kMaxLevel) {
            if (level)
                engine::log::warning(where + "column \"level\": must be 1 to " +
                                     std::to_string(kMaxLevel));
            engine::log::warning(where + "the row has no level and is left out");
            continue;
        }
        LevelReached reached;
        reached.level = *level;
        reached.timeReached = cell.get<double>(kTime);
        if (reached.timeReached && *reached.timeReached < 0) {
            engine::log::warning(where + "column \"time_reached_s\": must not be negative");
            reached.timeReached.reset();
        }
        // Points and knock-outs fall back to 0, so an unreadable cell there looks like a real 0
        // afterwards; time and speed stay empty instead.
        reached.points = cell.get<std::int64_t>(kPoints).value_or(0);
        reached.walkingSpeed = cell.get<double>(kSpeed);
        reached.knockouts = cell.get<int>(kKnockouts).value_or(0);
        run.levels.push_back(reached);
    }
    // A table with only its header is a valid run without levels, not a failure.
    return run;
}

}  // namespace app
