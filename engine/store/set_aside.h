#pragma once
// Moving an unreadable database out of the way without losing it.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Renames the database and its companion files (-wal, -shm, -journal) to
// "<name>.corrupt-YYYYMMDD-HHMMSS" (local time `when`; "-2", "-3", ... appended when that name or
// one of its companions is taken), so a fresh database can start in its place and the old one
// can still be examined. Nothing is deleted. Returns the new path of the database, or nullopt
// with error set (then every file is where it was).
std::optional<std::filesystem::path> setAsideDatabase(const std::filesystem::path& database,
                                                      std::string& error,
                                                      std::time_t when = std::time(nullptr));

}  // namespace engine
