#include "engine/store/store_database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/log.h"

namespace engine::sqlite {
namespace {

// A commit (on the store's thread) waits this long on another connection's lock before it counts
// as failed; the store's thread tries it again after a pause.
constexpr int kBusyTimeoutMs = 50;

constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

// A value built in place in the optional that returns it. Moving a temporary variant in instead
// makes GCC 12 (under -fsanitize=address) follow the string alternative's move for a number and
// report a maybe-uninitialized read; with nothing to move there is nothing to report.
template <class Alternative, class... Args>
std::optional<StoreValue> stored(Args&&... args) {
    return std::optional<StoreValue>(std::in_place, std::in_place_type<Alternative>,
                                     std::forward<Args>(args)...);
}

OpenFailure classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:  // our own SQL failing means tables we do not understand
        case SQLITE_MISMATCH:
            return OpenFailure::Unreadable;
        default:
            return OpenFailure::Unavailable;
    }
}

struct Opener {
    const std::filesystem::path& file;
    OpenedStore result;

    bool fail(int rc, std::string text) {
        result.failure = classify(rc);
        result.error = std::move(text);
        return false;
    }

    sqlite3* db() const { return result.database.connection.get(); }

    // Runs a statement to completion; the first column of its first row goes to firstText.
    bool run(std::string_view sql, std::string* firstText = nullptr) {
        int rc = SQLITE_OK;
        std::string error;
        Statement statement = prepare(db(), sql, rc, error);
        if (!statement) return fail(rc, error);
        bool first = true;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (first && firstText) {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
                *firstText = text ? text : "";
            }
            first = false;
        }
        if (rc != SQLITE_DONE) return fail(rc, errorText(db()));
        return true;
    }

    bool prepareInto(Statement& into, std::string_view sql) {
        int rc = SQLITE_OK;
        std::string error;
        into = prepare(db(), sql, rc, error);
        return into ? true : fail(rc, error);
    }

    void skip(std::string_view key, std::string_view field, std::string_view problem) {
        log::warning("Store: " + file.string() + ": entry \"" + std::string(key) + "\" field \"" +
                     std::string(field) + "\" " + std::string(problem) + "; entry ignored");
    }

    std::optional<StoreValue> readValue(sqlite3_stmt* row, std::string_view key) {
        const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        const std::string_view type = typeText ? typeText : "";
        const int kind = sqlite3_column_type(row, 2);
        if (type == "int") {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (kind != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                skip(key, "value", "is not a 32-bit integer");
                return std::nullopt;
            }
            return stored<std::int32_t>(static_cast<std::int32_t>(v));
        }
        if (type == "float") {
            if (kind == SQLITE_NULL) return stored<float>(std::numeric_limits<float>::quiet_NaN());
            if (kind != SQLITE_FLOAT && kind != SQLITE_INTEGER) {
                skip(key, "value", "is not a number");
                return std::nullopt;
            }
            return stored<float>(static_cast<float>(sqlite3_column_double(row, 2)));
        }
        if (type == "string") {
            if (kind != SQLITE_TEXT && kind != SQLITE_BLOB) {
                skip(key, "value", "is not text");
                return std::nullopt;
            }
            const auto* text = static_cast<const char*>(sqlite3_column_blob(row, 2));
            const int size = sqlite3_column_bytes(row, 2);
            return stored<std::string>(text ? text : "", static_cast<std::size_t>(size));
        }
        skip(key, "type", "is \"" + std::string(type) + "\", not int, float or string");
        return std::nullopt;
    }

    bool loadEntries() {
        int rc = SQLITE_OK;
        std::string error;
        Statement select = prepare(db(), "SELECT key, type, value FROM entries", rc, error);
        if (!select) return fail(rc, "the entries table cannot be read: " + error);
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* keyText = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
            const std::string key(keyText ? keyText : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
            if (std::optional<StoreValue> value = readValue(select.get(), key)) {
                result.values.insert_or_assign(key, std::move(*value));
            }
        }
        if (rc != SQLITE_DONE) return fail(rc, "reading the entries failed: " + errorText(db()));
        return true;
    }

    bool open() {
        int rc = SQLITE_OK;
        std::string error;
        // A store made here holds nothing yet, so its making (the switch to the log, the table)
        // is written without waiting on storage: lost to a power cut, it is made again at the
        // next start, and nothing was in it. A first start then syncs nothing on this thread.
        std::error_code ec;
        const bool made = std::filesystem::file_size(file, ec) == 0 || ec;
        result.database.connection = openConnection(file, rc, error);
        if (!db()) return fail(rc, error);
        sqlite3_busy_timeout(db(), kBusyTimeoutMs);
        // Checkpoints belong to the store's background thread, never to a commit.
        sqlite3_wal_autocheckpoint(db(), 0);
        if (made && !run("PRAGMA synchronous=OFF")) return false;

        std::string mode;
        if (!run("PRAGMA journal_mode=WAL", &mode)) return false;
        if (mode != "wal") {
            log::warning("Store: " + file.string() +
                         " cannot use a write-ahead log (journal mode " + mode +
                         "); each commit will sync to storage before the next");
        }
        if (!made && !run("PRAGMA synchronous=NORMAL")) return false;
        // A log that starts over is cut back to this size instead of keeping its largest.
        if (!run("PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes))) return false;

        std::string check;
        if (!run("PRAGMA quick_check", &check)) return false;
        if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + check);

        if (!run(kCreateTable)) return false;
        // Commits from here on sync as any store's do.
        if (made && !run("PRAGMA synchronous=NORMAL")) return false;
        if (!loadEntries()) return false;

        StoreDatabase& d = result.database;
        return prepareInto(d.begin, "BEGIN IMMEDIATE") && prepareInto(d.commit, "COMMIT") &&
               prepareInto(d.rollback, "ROLLBACK") &&
               prepareInto(
                   d.upsert,
                   "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)") &&
               prepareInto(d.erase, "DELETE FROM entries WHERE key = ?1");
    }
};

}  // namespace

OpenedStore openStoreDatabase(const std::filesystem::path& file) {
    Opener opener{file, {}};
    if (!opener.open()) {
        // Closing would otherwise checkpoint into the failed file and delete its log; both are
        // kept as they are for setting aside.
        if (sqlite3* db = opener.db()) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        opener.result.database = {};
        opener.result.values.clear();
    }
    return std::move(opener.result);
}

}  // namespace engine::sqlite
