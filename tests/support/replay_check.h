#pragma once
// What a replay must give back: the stored progress of a data folder, entry by entry, and
// reading and editing a recording's text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/store/sqlite_store.h"

namespace pacerun_test {

inline std::map<std::string, engine::StoreValue> storedEntries(
    const std::filesystem::path& dataDir) {
    const auto store = engine::SqliteStore::open(dataDir);
    const auto entries = store->entries();
    return {entries.begin(), entries.end()};
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace pacerun_test
