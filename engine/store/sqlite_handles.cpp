#include "engine/store/sqlite_handles.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace engine::sqlite {

void CloseConnection::operator()(sqlite3* db) const {
    // With statements still open, this form puts off the actual close until the last of them is
    // finalized.
    sqlite3_close_v2(db);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Connection openConnection(const std::filesystem::path& file, int& rc, std::string& error) {
    sqlite3* raw = nullptr;
    // Each connection stays on one thread, so SQLite's per-connection mutex is not needed.
    rc = sqlite3_open_v2(file.c_str(), &raw,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before rc is checked, since a failed open usually still yields a handle that has to be
    // closed.
    Connection db(raw);
    if (rc != SQLITE_OK) {
        // Without a handle there is no connection to ask, so the text comes from the code alone.
        // The message must be copied before the reset closes its connection.
        error = raw ? errorText(raw) : sqlite3_errstr(rc);
        db.reset();
    }
    return db;
}

Statement prepare(sqlite3* db, std::string_view sql, int& rc, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    // The length is passed because a string_view need not end in a null byte.
    rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                            &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        error = errorText(db);
        statement.reset();
    }
    return statement;
}

std::string errorText(sqlite3* db) {
    return sqlite3_errmsg(db);
}

namespace {

// The first column of the pragma's first row ("" when it returns none or fails).
std::string pragmaValue(sqlite3* db, std::string_view name) {
    int rc = SQLITE_OK;
    std::string error;
    Statement statement = prepare(db, "PRAGMA " + std::string(name), rc, error);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // The text belongs to the statement, so it is copied into the result before the statement is
    // finalized on return.
    return text ? text : "";
}

}  // namespace

ConnectionSettings readSettings(sqlite3* db) {
    ConnectionSettings settings;
    if (!db) return settings;
    settings.journalMode = pragmaValue(db, "journal_mode");
    // The fallback also sets the result's type: the std::int64_t one keeps a size limit above 2
    // GiB intact, where an int would not.
    const auto number = [db](std::string_view name, auto fallback) {
        const std::string text = pragmaValue(db, name);
        return text.empty()
                   ? fallback
                   : static_cast<decltype(fallback)>(std::strtoll(text.c_str(), nullptr, 10));
    };
    settings.synchronous = number("synchronous", -1);
    settings.journalSizeLimit = number("journal_size_limit", std::int64_t{-1});
    settings.pageSize = number("page_size", 0);
    return settings;
}

}  // namespace engine::sqlite
