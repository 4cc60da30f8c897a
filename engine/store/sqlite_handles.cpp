#include "engine/store/sqlite_handles.h"

#include <sqlite3.h>

namespace engine::sqlite {

void CloseConnection::operator()(sqlite3* db) const {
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
    Connection db(raw);
    if (rc != SQLITE_OK) {
        error = raw ? errorText(raw) : sqlite3_errstr(rc);
        db.reset();
    }
    return db;
}

Statement prepare(sqlite3* db, std::string_view sql, int& rc, std::string& error) {
    sqlite3_stmt* raw = nullptr;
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

}  // namespace engine::sqlite
