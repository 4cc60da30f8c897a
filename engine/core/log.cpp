/*
 * Sends each log line to standard error, an optional file and every live capture. All sinks sit in
 * one process-wide state behind one mutex, so lines from different threads reach each sink whole
 * and in the same order. Captures use that mutex for their own lines too, which lets tests read
 * them while other threads write.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    LogLevel stderrMinimum = LogLevel::Info;
    std::ofstream file;
    std::vector<LogCapture*> captures;
};

// Built on first use, so logging works even during static initialization of other files.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

namespace log {

void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Filters standard error only: with a minimum of Warning, an Info line still reaches the file
    // and the captures.
    if (s.toStderr && level >= s.stderrMinimum) {
        // The precision arguments bound each read, since a string_view need not end in a null
        // character.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(toString(level).size()),
                     toString(level).data(), static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << '[' << toString(level) << "] " << text << '\n';
        // Flushed per line so that the file is current if the process dies soon after.
        s.file.flush();
    }
    for (LogCapture* capture : s.captures) capture->append({level, std::string(text)});
}

void setStderrEnabled(bool enabled) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

void setStderrMinimumLevel(LogLevel level) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrMinimum = level;
}

bool setFile(const std::filesystem::path& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    // The old file is already closed here, so an empty path means success with no file sink.
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

}  // namespace log

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

// Taking the lock waits out a write in progress, so no writer can append to a capture that is
// gone.
LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    std::erase(state().captures, this);
}

// Called by log::write with the mutex already held; locking here again would deadlock, as
// std::mutex is not recursive.
void LogCapture::append(const LogLine& line) {
    lines_.push_back(line);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state().mutex);
    return lines_;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text == text;
    }));
}

int LogCapture::countContaining(std::string_view fragment) const {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

std::vector<LogLine> LogCapture::take() {
    std::lock_guard lock(state().mutex);
    // Copying and emptying under one lock leaves no gap in which a line could be lost.
    return std::exchange(lines_, {});
}

void LogCapture::clear() {
    std::lock_guard lock(state().mutex);
    lines_.clear();
}

}  // namespace engine
