#include "engine/store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

FolderLock FolderLock::acquire(const std::filesystem::path& file) {
    FolderLock lock;
    // Close-on-exec: a program we start must not inherit (and so keep) the lock.
    lock.fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock.fd_ < 0) {
        lock.error_ = std::strerror(errno);
        return lock;
    }
    int rc;
    do {
        rc = ::flock(lock.fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        lock.outcome_ = err == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Failed;
        lock.error_ = std::strerror(err);
        lock.release();
        return lock;
    }
    lock.outcome_ = Outcome::Acquired;
    return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      outcome_(std::exchange(other.outcome_, Outcome::Failed)),
      error_(std::move(other.error_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        outcome_ = std::exchange(other.outcome_, Outcome::Failed);
        error_ = std::move(other.error_);
    }
    return *this;
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    // Closing the descriptor drops the lock; the file stays (deleting it would race a new holder).
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace engine
