#pragma once
// The engine log: information, warning and error lines, safe to write from any thread.
// Sinks: standard error (on by default), a log file, and captures that tests read.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

std::string_view toString(LogLevel level);

namespace log {
void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) {
    write(LogLevel::Info, text);
}
inline void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
inline void error(std::string_view text) {
    write(LogLevel::Error, text);
}

void setStderrEnabled(bool enabled);
// Standard error gets only lines of this level and above (Info: every line, the default); the
// log file and captures always get every line. A quiet run keeps Error, so why it failed shows.
void setStderrMinimumLevel(LogLevel level);
// Appends to this file from now on; an empty path closes it. False when it cannot be opened.
bool setFile(const std::filesystem::path& path);
}  // namespace log

// Records every line written while it lives (captures nest).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Number of lines with exactly this text (and level, when given).
    int count(std::string_view text) const;
    int count(LogLevel level, std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    // Lines whose text contains the fragment.
    int countContaining(std::string_view fragment) const;
    void clear();
    // The lines so far, leaving the capture empty; a line written meanwhile by another thread is
    // in this batch or the next, never lost (a long run tallies its lines without keeping them).
    std::vector<LogLine> take();

private:
    friend void log::write(LogLevel, std::string_view);
    void append(const LogLine& line);
    std::vector<LogLine> lines_;
};

}  // namespace engine
