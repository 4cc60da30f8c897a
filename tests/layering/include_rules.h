#pragma once
// The include rules that keep pacerun's layers apart, checked over a source tree.
//
// Every #include line of the files under engine/, services/, game/, content/ and app/ is sorted
// by what it names (a library header, or a file of the project) and tested against the folder it
// sits in:
//   - SDL, GL, Bullet, SQLite, nlohmann-json and stb headers stay inside the engine module that
//     wraps each of them, and game/ and content/ include none of them;
//   - dependencies point downwards: app -> content -> game -> services -> engine, and nothing of
//     those folders includes tests/ or bench/;
//   - engine/core includes no other engine module but engine/math, the value types it is built
//     on, which includes nothing of the engine.
// Project includes are read as written from the source root ("engine/core/world.h"), quoted or
// not; a quoted include that names a file beside the includer, or starts with "./" or "../", is
// resolved against the includer's folder first.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace layering {

struct Violation {
    std::string file;     // relative to the root, '/'-separated
    int line = 0;         // 1-based
    std::string include;  // the included name as written
    std::string rule;     // the rule it breaks
};

struct Scan {
    int filesScanned = 0;
    std::vector<Violation> violations;  // by file, then line
};

Scan scanTree(const std::filesystem::path& root);

// Checks the tree and writes one "file:line: includes <name>: rule" line per violation and a
// summary. Returns 0 when the tree keeps every rule, 1 when it breaks any, 2 when root holds no
// source to check (a wrong root must not pass).
int runCheck(const std::filesystem::path& root, std::ostream& out);

}  // namespace layering
