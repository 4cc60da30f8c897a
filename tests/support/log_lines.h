#pragma once
// Reading a captured log in tests: the whole of it for a failure message, and the error lines
// that carry every one of some fragments (a file, an entry, a field).
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace pacerun_test {

inline std::string dump(const engine::LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines())
        text += std::string(engine::toString(line.level)) + ": " + line.text + "\n";
    return text;
}

inline int errorsWithAll(const engine::LogCapture& log, const std::vector<std::string>& fragments) {
    int count = 0;
    for (const auto& line : log.lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        bool all = true;
        for (const auto& f : fragments) all = all && line.text.find(f) != std::string::npos;
        count += all ? 1 : 0;
    }
    return count;
}

}  // namespace pacerun_test
