#pragma once
// Owning handles for SQLite connections and statements, and the few calls the store makes
// through them. Only forward declarations here, so headers that hold handles stay free of
// sqlite3.h.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

struct CloseConnection {
    void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Opens (creating when missing) a read-write connection for use on one thread at a time.
// On failure the connection is empty, rc holds the result code and error its text.
Connection openConnection(const std::filesystem::path& file, int& rc, std::string& error);

// Prepares one statement; empty on failure, with rc and error set.
Statement prepare(sqlite3* db, std::string_view sql, int& rc, std::string& error);

// The connection's latest error text.
std::string errorText(sqlite3* db);

// What a connection runs with, read back from SQLite (not what was asked for).
struct ConnectionSettings {
    std::string journalMode;             // "wal" for the store
    int synchronous = -1;                // 0 OFF, 1 NORMAL, 2 FULL, 3 EXTRA
    std::int64_t journalSizeLimit = -1;  // bytes a restarted log is cut back to; -1: no limit
    int pageSize = 0;                    // bytes
};
ConnectionSettings readSettings(sqlite3* db);

}  // namespace engine::sqlite
