#pragma once
// The persistent key-value store: the in-memory KeyValueStore backed by one SQLite database,
// <dataDir>/store.db. Each commit (flush(), or the end of a frame with writes) is one SQLite
// transaction that completes before the call returns, so a process killed afterwards loses
// nothing. Syncing to storage and WAL checkpoints run on the store's own thread shortly after
// (see checkpoint_thread.h), which also keeps the write-ahead log within about kLogLimitBytes at
// any commit rate (past it only by what is committed while a checkpoint syncs); a clean shutdown
// commits what is pending and checkpoints.
//
// open() never fails the game:
// - an unreadable database (not a database, damaged, unknown tables) is moved aside to
//   store.db.corrupt-YYYYMMDD-HHMMSS with its companion files, an error line says where, and a
//   fresh store starts from defaults;
// - when another process holds <dataDir>/store.lock, or the folder or file cannot be used, an
//   error line says so and an in-memory KeyValueStore is returned (nothing is saved that run).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/key_value_store.h"
#include "engine/store/checkpoint_thread.h"
#include "engine/store/folder_lock.h"
#include "engine/store/store_database.h"

namespace engine {

class SqliteStore final : public KeyValueStore {
public:
    static constexpr std::string_view kDatabaseFileName = "store.db";
    static constexpr std::string_view kLockFileName = "store.lock";
    static constexpr std::int64_t kLogLimitBytes = sqlite::kLogLimitBytes;

    static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& dataDir);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::filesystem::path& databasePath() const { return path_; }
    // Commits that reached storage through a background checkpoint so far.
    long durableCommitCount() const { return checkpoints_->durableCommits(); }
    // Changes whose commit failed; they are written again with the next commit.
    std::size_t unsavedCount() const { return unsaved_.size(); }
    // What the main connection and the background thread's connection run with, read back.
    sqlite::ConnectionSettings settings() const;
    const sqlite::ConnectionSettings& checkpointSettings() const {
        return checkpoints_->settings();
    }

protected:
    void commit(const StoreChanges& changes) override;

private:
    SqliteStore(FolderLock lock, std::filesystem::path path, sqlite::OpenedStore opened);
    // One transaction; false (rolled back) with error set on failure.
    bool write(const StoreChanges& changes, std::string& error);

    FolderLock lock_;  // first: released only after the database is closed
    std::filesystem::path path_;
    sqlite::StoreDatabase db_;
    std::unique_ptr<CheckpointThread> checkpoints_;  // stops before db_ closes
    StoreChanges unsaved_;
    bool failing_ = false;
    long logFrames_ = 0;  // frames in the log after the latest commit (SQLite's WAL hook)
};

}  // namespace engine
