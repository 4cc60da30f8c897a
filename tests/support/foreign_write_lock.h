#pragma once
// Another program's hold on a store database: its own SQLite connection with a write
// transaction open (BEGIN IMMEDIATE or BEGIN EXCLUSIVE), kept until release() or the object goes.
// While it is held, no other connection can commit to the file. Shared by the tests and the
// benchmarks; whoever includes it links SQLite.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace pacerun_test {

class ForeignWriteLock {
public:
    explicit ForeignWriteLock(const std::filesystem::path& database,
                              const char* begin = "BEGIN IMMEDIATE") {
        if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
            return;
        }
        char* message = nullptr;
        if (sqlite3_exec(db_, begin, nullptr, nullptr, &message) == SQLITE_OK) {
            held_ = true;
        } else {
            error_ = message ? message : "cannot begin";
        }
        sqlite3_free(message);
    }
    ~ForeignWriteLock() {
        release();
        sqlite3_close_v2(db_);
    }
    ForeignWriteLock(const ForeignWriteLock&) = delete;
    ForeignWriteLock& operator=(const ForeignWriteLock&) = delete;

    bool held() const { return held_; }
    const std::string& error() const { return error_; }  // why it is not held

    void release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
    std::string error_;
};

}  // namespace pacerun_test
