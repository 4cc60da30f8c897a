/*
 * Renames a database and its side files as one group, and takes back the renames already made when
 * a later one fails. setAsideDatabase first settles on a name that is free for the whole group,
 * then moves the files one by one, noting each move for the way back.
 */
#include "engine/store/set_aside.h"

#include <array>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A stale write-ahead log beside a fresh database would be replayed into it, so the companions
// move with the database or nothing moves.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

// Appends to the full name instead of replacing the extension, as SQLite does: "game.db" gives
// "game.db-wal".
std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    return std::filesystem::path(path.string() + std::string(suffix));
}

std::string timestamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return text.data();
}

// A leftover companion alone makes a name count as taken, since a rename onto it would replace it.
bool anyExists(const std::filesystem::path& base) {
    std::error_code ec;
    if (std::filesystem::exists(base, ec)) return true;
    for (std::string_view suffix : kCompanionSuffixes) {
        if (std::filesystem::exists(withSuffix(base, suffix), ec)) return true;
    }
    return false;
}

std::filesystem::path freeAsideName(const std::filesystem::path& database, std::time_t when) {
    const std::string stem = database.string() + ".corrupt-" + timestamp(when);
    std::filesystem::path candidate(stem);
    // Each try starts again from the stem, so "-2" is followed by "-3" and not by "-2-3".
    for (int n = 2; anyExists(candidate); ++n) candidate = stem + "-" + std::to_string(n);
    return candidate;
}

}  // namespace

std::optional<std::filesystem::path> setAsideDatabase(const std::filesystem::path& database,
                                                      std::string& error, std::time_t when) {
    const std::filesystem::path aside = freeAsideName(database, when);
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
    std::error_code ec;

    auto move = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        // A missing file counts as moved, because a database often has none or only some of its
        // companions.
        if (!std::filesystem::exists(from, ec)) return true;
        std::filesystem::rename(from, to, ec);
        if (ec) {
            error = "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message();
            return false;
        }
        moved.emplace_back(from, to);
        return true;
    };

    bool ok = true;
    for (std::string_view suffix : kCompanionSuffixes) {
        // Once a move has failed, ok short-circuits the rest, so error keeps the first reason.
        ok = ok && move(withSuffix(database, suffix), withSuffix(aside, suffix));
    }
    // The database goes last, so a failure at any step leaves only companions to put back.
    ok = ok && move(database, aside);
    if (ok) return aside;

    // Put back what already moved so the database keeps its own log.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        std::error_code ignored;
        std::filesystem::rename(it->second, it->first, ignored);
    }
    return std::nullopt;
}

}  // namespace engine
