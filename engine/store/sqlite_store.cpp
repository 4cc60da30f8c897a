#include "engine/store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/log.h"
#include "engine/store/set_aside.h"

namespace engine {
namespace {

const std::string kNothingSaved = "; this run uses an in-memory store and nothing will be saved";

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
long restartFrames(const sqlite::StoreDatabase& database) {
    const int pageSize = sqlite::readSettings(database.connection.get()).pageSize;
    return static_cast<long>(SqliteStore::kLogLimitBytes / 2 / (std::max(pageSize, 512) + 24));
}

}  // namespace

std::unique_ptr<KeyValueStore> SqliteStore::open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        log::error("Store: cannot create the data folder " + dataDir.string() + " (" +
                   ec.message() + ")" + kNothingSaved);
        return std::make_unique<KeyValueStore>();
    }

    const std::filesystem::path lockPath = dataDir / kLockFileName;
    FolderLock lock = FolderLock::acquire(lockPath);
    if (lock.outcome() == FolderLock::Outcome::HeldElsewhere) {
        log::error("Store: the data folder " + dataDir.string() +
                   " is in use by another process (" + lockPath.string() + " is locked)" +
                   kNothingSaved);
        return std::make_unique<KeyValueStore>();
    }
    if (!lock.held()) {
        log::error("Store: cannot lock " + lockPath.string() + " (" + lock.error() + ")" +
                   kNothingSaved);
        return std::make_unique<KeyValueStore>();
    }

    const std::filesystem::path file = dataDir / kDatabaseFileName;
    sqlite::OpenedStore opened = sqlite::openStoreDatabase(file);
    if (opened.failure == sqlite::OpenFailure::Unreadable) {
        std::string moveError;
        const std::optional<std::filesystem::path> aside = setAsideDatabase(file, moveError);
        if (!aside) {
            log::error("Store: " + file.string() + " cannot be read (" + opened.error +
                       ") and cannot be moved aside (" + moveError + "); it is left as it is" +
                       kNothingSaved);
            return std::make_unique<KeyValueStore>();
        }
        log::error("Store: " + file.string() + " cannot be read (" + opened.error +
                   "); moved it aside to " + aside->string() + " and starting from defaults");
        opened = sqlite::openStoreDatabase(file);
    }
    if (opened.failure != sqlite::OpenFailure::None) {
        log::error("Store: cannot open " + file.string() + " (" + opened.error +
                   "); it is left as it is" + kNothingSaved);
        return std::make_unique<KeyValueStore>();
    }
    const std::size_t count = opened.values.size();
    log::info("Store: opened " + file.string() + " (" + std::to_string(count) +
              (count == 1 ? " entry)" : " entries)"));
    return std::unique_ptr<KeyValueStore>(
        new SqliteStore(std::move(lock), file, std::move(opened)));
}

SqliteStore::SqliteStore(FolderLock lock, std::filesystem::path path, sqlite::OpenedStore opened)
    : lock_(std::move(lock)),
      path_(std::move(path)),
      db_(std::move(opened.database)),
      checkpoints_(std::make_unique<CheckpointThread>(path_, restartFrames(db_))) {
    load(std::move(opened.values));
    // Called on this thread at the end of every commit with the log's length; automatic
    // checkpoints are off, so nothing else uses the hook.
    sqlite3_wal_hook(
        db_.connection.get(),
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<SqliteStore*>(self)->logFrames_ = frames;
            return SQLITE_OK;
        },
        this);
}

sqlite::ConnectionSettings SqliteStore::settings() const {
    return sqlite::readSettings(db_.connection.get());
}

SqliteStore::~SqliteStore() {
    endFrame();
    if (!unsaved_.empty()) commit(StoreChanges{});
    if (!unsaved_.empty()) {
        log::error("Store: " + std::to_string(unsaved_.size()) + " changes could not be saved to " +
                   path_.string() + " before closing");
    }
    checkpoints_.reset();  // final checkpoint, then the thread ends before the database closes
}

void SqliteStore::commit(const StoreChanges& changes) {
    // Changes of a failed commit ride along with this one; the newer value of a key wins.
    const StoreChanges* batch = &changes;
    StoreChanges merged;
    if (!unsaved_.empty()) {
        merged.swap(unsaved_);
        for (const auto& [key, value] : changes) merged.insert_or_assign(key, value);
        batch = &merged;
    }

    std::string error;
    if (write(*batch, error)) {
        if (failing_) log::info("Store: saving to " + path_.string() + " works again");
        failing_ = false;
        checkpoints_->committed(logFrames_);
        return;
    }
    if (!failing_) {
        log::error("Store: saving " + std::to_string(batch->size()) + " changes to " +
                   path_.string() + " failed (" + error +
                   "); they stay in memory and are retried with the next save");
    }
    failing_ = true;
    unsaved_ = batch == &changes ? changes : std::move(merged);
}

bool SqliteStore::write(const StoreChanges& changes, std::string& error) {
    sqlite3* db = db_.connection.get();
    if (runOnce(db_.begin.get(), db, error) != SQLITE_DONE) return false;

    for (const auto& [key, value] : changes) {
        sqlite3_stmt* statement = value ? db_.upsert.get() : db_.erase.get();
        int rc =
            sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK && value) rc = bindValue(statement, *value);
        if (rc != SQLITE_OK) {
            // Retrying cannot help (an oversized value); the others are still saved.
            log::error("Store: entry \"" + key + "\" cannot be saved to " + path_.string() + " (" +
                       sqlite3_errstr(rc) + "); it is kept in memory only");
            sqlite3_clear_bindings(statement);
            continue;
        }
        if (runOnce(statement, db, error) != SQLITE_DONE) {
            std::string ignored;
            runOnce(db_.rollback.get(), db, ignored);
            return false;
        }
    }

    if (runOnce(db_.commit.get(), db, error) != SQLITE_DONE) {
        std::string ignored;
        if (!sqlite3_get_autocommit(db)) runOnce(db_.rollback.get(), db, ignored);
        return false;
    }
    return true;
}

}  // namespace engine
