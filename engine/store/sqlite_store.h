#pragma once
// The persistent key-value store: the in-memory KeyValueStore backed by one SQLite database,
// <dataDir>/store.db. Reads are served from memory; each handoff (flush(), or the end of a frame
// with writes) goes to the store's own thread, which commits it as one SQLite transaction
// moments later (see store_writer.h), so the game never waits on SQLite, a lock or the disk.
// A process killed after a commit loses nothing of it; one killed between a handoff and its
// commit loses that handoff (the time of one commit, well under a millisecond in play). Syncing
// to storage and WAL checkpoints run on a further thread shortly after each commit (see
// checkpoint_thread.h), which also keeps the write-ahead log within about kLogLimitBytes at any
// commit rate (past it only by what is committed while a checkpoint syncs).
//
// When commits fail (another program locks the database, a read-only file or folder, a full
// disk), the changes stay in memory and are retried; unsavedCount() says how many entries are
// held back and unsavedReason() why. Closing hands over what is pending and waits up to
// kCloseWait for the last commit; what is still unsaved then is named in an error line.
//
// open() never fails the game:
// - an unreadable database (not a database, damaged, unknown tables) is moved aside to
//   store.db.corrupt-YYYYMMDD-HHMMSS with its companion files, an error line says where, and a
//   fresh store starts from defaults;
// - when another process holds <dataDir>/store.lock, or the folder or file cannot be used, an
//   error line says so and a store that keeps everything in memory is returned; every entry the
//   run changes counts as unsaved.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/key_value_store.h"
#include "engine/store/folder_lock.h"
#include "engine/store/store_database.h"
#include "engine/store/store_writer.h"

namespace engine {

class SqliteStore final : public KeyValueStore {
public:
    static constexpr std::string_view kDatabaseFileName = "store.db";
    static constexpr std::string_view kLockFileName = "store.lock";
    static constexpr std::int64_t kLogLimitBytes = sqlite::kLogLimitBytes;
    static constexpr std::chrono::milliseconds kCloseWait{2000};

    static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& dataDir);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::filesystem::path& databasePath() const { return path_; }
    // Handoffs whose changes are committed (the first n with changes since open).
    long savedHandoffCount() const { return writer_->savedHandoffs(); }
    // Transactions committed so far (handoffs that arrive while one commits share the next).
    long transactionCount() const { return writer_->commitCount(); }
    // Transactions that reached storage through a background checkpoint so far.
    long durableCommitCount() const { return writer_->durableCommits(); }
    std::size_t unsavedCount() const override { return writer_->unsavedCount(); }
    std::string unsavedReason() const override;
    // What the store's connection and the checkpointer's run with, read back when they opened.
    const sqlite::ConnectionSettings& settings() const { return writer_->settings(); }
    const sqlite::ConnectionSettings& checkpointSettings() const {
        return writer_->checkpointSettings();
    }

protected:
    void commit(StoreChanges changes) override;
    bool waitUntilSaved(std::chrono::milliseconds limit) override;

private:
    SqliteStore(FolderLock lock, std::filesystem::path path, sqlite::OpenedStore opened);

    FolderLock lock_;  // first: released only after the database is closed
    std::filesystem::path path_;
    std::unique_ptr<StoreWriter> writer_;
    // The handoffs a wait gave up on: closing does not wait for them again.
    long gaveUpAt_ = -1;
    long handoffs_ = 0;
};

}  // namespace engine
