/*
 * Opens a folder's database as a key-value store and passes each batch of changes to a writer
 * thread. Opening goes in a fixed order: folder, lock, database, then one more try if an
 * unreadable file was moved aside. A step that fails yields a fallback store that only tracks
 * which entries changed, so the caller gets a store rather than an error. Two counters kept
 * outside the writer let closing skip a wait that has already given up.
 */
#include "engine/store/sqlite_store.h"

#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/store/set_aside.h"

namespace engine {
namespace {

const std::string kNothingSaved = "; this run uses an in-memory store and nothing will be saved";

// What open() gives when no database can be used: the game plays on, and every entry the run
// changes counts as unsaved, so the run's end says that its progress was lost.
class MemoryOnlyStore final : public KeyValueStore {
public:
    explicit MemoryOnlyStore(std::string reason) : reason_(std::move(reason)) {}
    std::size_t unsavedCount() const override { return changed_.size(); }
    std::string unsavedReason() const override { return reason_; }

protected:
    void commit(StoreChanges changes) override {
        // Only keys are kept, so an entry changed five times, or erased, counts once.
        for (auto& entry : changes) changed_.insert(entry.first);
    }

private:
    std::string reason_;
    std::set<std::string, std::less<>> changed_;
};

std::unique_ptr<KeyValueStore> memoryOnly(const std::string& message) {
    log::error(message + kNothingSaved);
    // Each message must start with "Store: ", since that many characters are cut off: "Store:
    // cannot lock x" gives the reason "cannot lock x".
    return std::make_unique<MemoryOnlyStore>(message.substr(std::string("Store: ").size()));
}

}  // namespace

std::unique_ptr<KeyValueStore> SqliteStore::open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        return memoryOnly("Store: cannot create the data folder " + dataDir.string() + " (" +
                          ec.message() + ")");
    }

    const std::filesystem::path lockPath = dataDir / kLockFileName;
    // Taken before the database is touched, so a second process running this code cannot open or
    // move aside files in use here.
    FolderLock lock = FolderLock::acquire(lockPath);
    if (lock.outcome() == FolderLock::Outcome::HeldElsewhere) {
        return memoryOnly("Store: the data folder " + dataDir.string() +
                          " is in use by another process (" + lockPath.string() + " is locked)");
    }
    if (!lock.held()) {
        return memoryOnly("Store: cannot lock " + lockPath.string() + " (" + lock.error() + ")");
    }

    const std::filesystem::path file = dataDir / kDatabaseFileName;
    sqlite::OpenedStore opened = sqlite::openStoreDatabase(file);
    // A locked file or a full disk comes back as Unavailable instead and is not moved. The failed
    // open has already closed its connection without a checkpoint, so the log can move too.
    if (opened.failure == sqlite::OpenFailure::Unreadable) {
        std::string moveError;
        const std::optional<std::filesystem::path> aside = setAsideDatabase(file, moveError);
        if (!aside) {
            return memoryOnly("Store: " + file.string() + " cannot be read (" + opened.error +
                              ") and cannot be moved aside (" + moveError +
                              "); it is left as it is");
        }
        log::error("Store: " + file.string() + " cannot be read (" + opened.error +
                   "); moved it aside to " + aside->string() + " and starting from defaults");
        opened = sqlite::openStoreDatabase(file);
    }
    if (opened.failure != sqlite::OpenFailure::None) {
        return memoryOnly("Store: cannot open " + file.string() + " (" + opened.error +
                          "); it is left as it is");
    }
    const std::size_t count = opened.values.size();
    log::info("Store: opened " + file.string() + " (" + std::to_string(count) +
              (count == 1 ? " entry)" : " entries)"));
    return std::unique_ptr<KeyValueStore>(
        new SqliteStore(std::move(lock), file, std::move(opened)));
}

// The writer is given path_, not the moved-from parameter, which relies on path_ being declared
// before writer_.
SqliteStore::SqliteStore(FolderLock lock, std::filesystem::path path, sqlite::OpenedStore opened)
    : lock_(std::move(lock)),
      path_(std::move(path)),
      writer_(std::make_unique<StoreWriter>(path_, std::move(opened.database))) {
    load(std::move(opened.values));
}

// After a wait gave up at three handoffs, gaveUpAt_ and handoffs_ are both 3 and closing does not
// wait; a fourth handoff or a pending write makes it wait again.
SqliteStore::~SqliteStore() {
    // A wait that already gave up is not repeated for the same handoffs.
    const bool nothingNew = !hasPendingWrites() && handoffs_ == gaveUpAt_;
    if (!nothingNew) finishSaving(kCloseWait);
    const std::size_t unsaved = unsavedCount();
    if (unsaved > 0) {
        log::error("Store: " + std::to_string(unsaved) +
                   (unsaved == 1 ? " change was" : " changes were") + " not saved to " +
                   path_.string() + " (" + unsavedReason() + "); closing without them");
    }
    writer_.reset();  // the threads end before the database closes, and it before the lock goes
}

void SqliteStore::commit(StoreChanges changes) {
    writer_->submit(std::move(changes));
    ++handoffs_;
}

std::string SqliteStore::unsavedReason() const {
    // The writer records a problem only when a transaction fails, so a slow first commit leaves
    // changes unsaved with an empty text.
    std::string problem = writer_->problem();
    if (problem.empty() && unsavedCount() > 0) problem = "their commit had not finished";
    return problem;
}

bool SqliteStore::waitUntilSaved(std::chrono::milliseconds limit) {
    const bool saved = writer_->waitUntilSaved(limit);
    // A successful wait clears the mark: handoffs_ starts at 0 and only grows, so it never equals
    // -1.
    gaveUpAt_ = saved ? -1 : handoffs_;
    return saved;
}

}  // namespace engine
