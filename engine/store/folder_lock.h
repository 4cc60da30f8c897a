#pragma once
// An exclusive advisory lock (flock) on a file in the data folder, held while the object lives.
// The kernel drops it when the holder ends, however it ends, so a crashed run never leaves a
// stale lock behind. Two opens of the same file conflict even within one process.
#include <filesystem>
#include <string>

namespace engine {

class FolderLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Failed };

    // Creates the lock file when missing and takes the lock without waiting.
    static FolderLock acquire(const std::filesystem::path& file);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    Outcome outcome() const { return outcome_; }
    bool held() const { return outcome_ == Outcome::Acquired; }
    // Why the lock could not be taken (empty when held).
    const std::string& error() const { return error_; }

private:
    FolderLock() = default;
    void release();

    int fd_ = -1;
    Outcome outcome_ = Outcome::Failed;
    std::string error_;
};

}  // namespace engine
