#pragma once
// The store's SQLite file: opening and configuring the main connection, checking and loading
// the entries, and the prepared statements a commit runs.
//
// Layout: one table `entries (key TEXT PRIMARY KEY, type TEXT, value)` where type is "int",
// "float" or "string". A float NaN is stored as NULL (SQLite has no NaN) and reads back as NaN.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/core/key_value_store.h"
#include "engine/store/sqlite_handles.h"

namespace engine::sqlite {

// The write-ahead log's size limit: the background thread makes the log start over when it
// reaches half of this, and a log that starts over is cut back to it.
constexpr std::int64_t kLogLimitBytes = 4 * 1024 * 1024;

struct StoreDatabase {
    Connection connection;  // first: the statements are finalised before it closes
    Statement begin;
    Statement commit;
    Statement rollback;
    Statement upsert;  // ?1 key, ?2 type, ?3 value
    Statement erase;   // ?1 key
};

enum class OpenFailure {
    None,
    Unreadable,   // not a database, damaged, or tables we cannot read: set it aside
    Unavailable,  // the file cannot be used right now (permissions, I/O, disk full): leave it
};

struct OpenedStore {
    StoreDatabase database;
    std::unordered_map<std::string, StoreValue> values;
    OpenFailure failure = OpenFailure::None;
    std::string error;  // why it failed
};

// Opens the file in WAL mode with synchronous=NORMAL (a file made here is switched to the log
// and given its table unsynced first: it holds nothing yet), automatic checkpoints off and the
// log's journal_size_limit at kLogLimitBytes, verifies it, creates the table when missing and loads
// every entry. Entries with an unknown type or a value of the wrong kind are skipped with a
// warning naming the file, key and field; they stay in the file until the game writes that key
// again.
OpenedStore openStoreDatabase(const std::filesystem::path& file);

}  // namespace engine::sqlite
