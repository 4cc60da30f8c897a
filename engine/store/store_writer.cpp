#include "engine/store/store_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/log.h"

namespace engine {
namespace {

// Steps a statement that returns no rows and readies it for the next use.
int runOnce(sqlite3_stmt* statement, sqlite3* db, std::string& error) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) error = sqlite::errorText(db);
    sqlite3_reset(statement);
    return rc;
}

// Binds ?2 (type) and ?3 (value). Keys and values are always bound, never part of SQL text.
int bindValue(sqlite3_stmt* statement, const StoreValue& value) {
    return std::visit(
        [statement](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) {
                const int rc = sqlite3_bind_text(statement, 2, "int", -1, SQLITE_STATIC);
                return rc != SQLITE_OK ? rc : sqlite3_bind_int(statement, 3, v);
            } else if constexpr (std::is_same_v<T, float>) {
                const int rc = sqlite3_bind_text(statement, 2, "float", -1, SQLITE_STATIC);
                return rc != SQLITE_OK ? rc : sqlite3_bind_double(statement, 3, v);
            } else {
                const int rc = sqlite3_bind_text(statement, 2, "string", -1, SQLITE_STATIC);
                return rc != SQLITE_OK ? rc
                                       : sqlite3_bind_text64(statement, 3, v.data(), v.size(),
                                                             SQLITE_STATIC, SQLITE_UTF8);
            }
        },
        value);
}

// The log is made to start over at half its limit, so that the commits arriving while that
// happens keep it within the limit. A log frame is one page plus its 24-byte header.
long restartFrames(const sqlite::ConnectionSettings& settings) {
    return static_cast<long>(sqlite::kLogLimitBytes / 2 / (std::max(settings.pageSize, 512) + 24));
}

// What stops the saving, in the player's terms, with SQLite's own words.
std::string describeFailure(int code, const std::string& error) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // Another program, or a checkpoint of this store's own log that is taking long.
            return "the database is locked by another connection (" + error + ")";
        case SQLITE_READONLY:
            return "the database or its folder is read-only (" + error + ")";
        case SQLITE_FULL:
            return "the disk is full (" + error + ")";
        default:
            return error;
    }
}

}  // namespace

StoreWriter::StoreWriter(std::filesystem::path path, sqlite::StoreDatabase database)
    : path_(std::move(path)),
      db_(std::move(database)),
      settings_(sqlite::readSettings(db_.connection.get())),
      checkpoints_(std::make_unique<CheckpointThread>(path_, restartFrames(settings_))) {
    // Called on the committing thread at the end of every commit with the log's length;
    // automatic checkpoints are off, so nothing else uses the hook.
    sqlite3_wal_hook(
        db_.connection.get(),
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<StoreWriter*>(self)->logFrames_ = frames;
            return SQLITE_OK;
        },
        this);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

StoreWriter::~StoreWriter() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    checkpoints_.reset();  // final checkpoint, then that thread ends before the database closes
}

void StoreWriter::submit(StoreChanges changes) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (incoming_.empty()) {
            incoming_.swap(changes);
        } else {
            for (auto& [key, value] : changes) incoming_.insert_or_assign(key, std::move(value));
        }
        ++submitted_;
        // A thread that is committing finds the batch when it is done; only an idle one is woken.
        wake = idle_;
    }
    if (wake) wake_.notify_one();
}

bool StoreWriter::waitUntilSaved(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const long target = submitted_;
    ++waiters_;
    wake_.notify_one();
    const bool done = saved_.wait_for(lock, limit, [&] { return savedHandoffs_ >= target; });
    --waiters_;
    return done && unsaveable_.empty();
}

std::size_t StoreWriter::unsavedCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = batch_.size();
    for (const std::string& key : unsaveable_) count += batch_.contains(key) ? 0 : 1;
    for (const auto& entry : incoming_) {
        const bool counted = batch_.contains(entry.first) || unsaveable_.contains(entry.first);
        count += counted ? 0 : 1;
    }
    return count;
}

std::string StoreWriter::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

long StoreWriter::savedHandoffs() const {
    std::lock_guard lock(mutex_);
    return savedHandoffs_;
}

long StoreWriter::commitCount() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void StoreWriter::run(std::stop_token stop) {
    std::chrono::milliseconds pause = kFirstRetry;
    Clock::time_point retryAt{};
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (batch_.empty()) {
            idle_ = true;
            const bool woken = wake_.wait(lock, stop, [&] { return !incoming_.empty(); });
            idle_ = false;
            if (!woken) break;
        } else if (waiters_ == 0) {
            // A failed batch waits out its pause; someone waiting for it cuts the pause short.
            wake_.wait_until(lock, stop, retryAt, [&] { return waiters_ > 0; });
            if (stop.stop_requested()) break;
        }
        if (batch_.empty()) {
            batch_.swap(incoming_);
        } else {
            for (auto& [key, value] : incoming_) batch_.insert_or_assign(key, std::move(value));
            incoming_.clear();
        }
        const long handoffs = submitted_;
        if (batch_.empty()) {
            savedHandoffs_ = handoffs;
            saved_.notify_all();
            continue;
        }
        lock.unlock();
        std::string error;
        int code = SQLITE_OK;
        std::set<std::string, std::less<>> skipped;
        const bool ok = write(error, code, skipped);
        lock.lock();
        // Lines about it are logged unlocked: a log write may wait for the disk, and the main
        // thread's handoff must not wait behind it.
        if (ok) {
            const bool recovered = committed(skipped);
            ++commits_;
            pause = kFirstRetry;
            if (recovered) {
                lock.unlock();
                log::info("Store: saving to " + path_.string() + " works again");
                lock.lock();
            }
            // Counted saved once everything about it is said, so a waiter sees it all.
            savedHandoffs_ = handoffs;
            saved_.notify_all();
            lock.unlock();
            checkpoints_->committed(logFrames_);
            lock.lock();
            continue;
        }
        if (failed(error, code)) {
            lock.unlock();
            log::warning("Store: progress is not being saved to " + path_.string() + ": " +
                         describeFailure(code, error) +
                         "; the changes are kept in memory and retried");
            lock.lock();
        }
        retryAt = Clock::now() + (waiters_ > 0 ? kFirstRetry : pause);
        pause = std::min(pause * 2, kLongestRetry);
        if (waiters_ > 0) {
            // Someone waits: retry soon, but not in a busy loop.
            wake_.wait_until(lock, stop, retryAt, [] { return false; });
        }
    }
}

bool StoreWriter::committed(const std::set<std::string, std::less<>>& skipped) {
    for (const auto& entry : batch_) {
        if (skipped.contains(entry.first)) {
            unsaveable_.insert(entry.first);
        } else {
            unsaveable_.erase(entry.first);
        }
    }
    batch_.clear();
    const bool recovered = !problem_.empty();
    problem_.clear();
    return recovered;
}

bool StoreWriter::failed(const std::string& error, int code) {
    const bool first = problem_.empty();
    problem_ = describeFailure(code, error);
    return first;
}

bool StoreWriter::write(std::string& error, int& code,
                        std::set<std::string, std::less<>>& skipped) {
    sqlite3* db = db_.connection.get();
    if ((code = runOnce(db_.begin.get(), db, error)) != SQLITE_DONE) return false;

    for (const auto& [key, value] : batch_) {
        sqlite3_stmt* statement = value ? db_.upsert.get() : db_.erase.get();
        int rc =
            sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK && value) rc = bindValue(statement, *value);
        if (rc != SQLITE_OK) {
            // Retrying cannot help (an oversized value); the others are still saved.
            log::error("Store: entry \"" + key + "\" cannot be saved to " + path_.string() + " (" +
                       sqlite3_errstr(rc) + "); it is kept in memory only");
            sqlite3_clear_bindings(statement);
            skipped.insert(key);
            continue;
        }
        if ((code = runOnce(statement, db, error)) != SQLITE_DONE) {
            std::string ignored;
            runOnce(db_.rollback.get(), db, ignored);
            return false;
        }
    }

    if ((code = runOnce(db_.commit.get(), db, error)) != SQLITE_DONE) {
        std::string ignored;
        if (!sqlite3_get_autocommit(db)) runOnce(db_.rollback.get(), db, ignored);
        return false;
    }
    return true;
}

}  // namespace engine
