/*
 * Walks the layer folders of a source tree and tests each #include line against tables of rules.
 * scanTree collects and sorts the files, and scanFile reads them line by line. A name that looks
 * like a wrapped library's header is judged by the folder that owns the library; any other name is
 * first turned into a root-relative path and judged by the direction rules. An empty rule text
 * means the include is allowed, and at most one rule is reported per line. runCheck turns the
 * result into text and an exit code.
 */
#include "tests/layering/include_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <ostream>
#include <string_view>

#include "engine/core/regex.h"

namespace layering {
namespace {

namespace fs = std::filesystem;

// tests/ and bench/ are not listed, so their files may include whatever they like; the rules only
// stop these five folders from including them.
constexpr std::array<std::string_view, 5> kCheckedFolders{"engine", "services", "game", "content",
                                                          "app"};
constexpr std::array<std::string_view, 5> kSourceExtensions{".h", ".hpp", ".cpp", ".cc", ".inl"};

// substr clamps to the text's length, so a text shorter than the prefix compares unequal. The
// folder prefixes in the tables end in '/', which keeps "engine/" from matching a folder such as
// "engine_old/".
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// ------------------------------------------------------------------ library headers

enum class Library { None, Sdl, Gl, Bullet, Sqlite, Json, Stb };

// regex_match must cover the whole name, so "btBoxShape.h" counts as Bullet but "better.h" does
// not, as a capital has to follow "bt". The patterns are static because compiling them for each
// include would be slow.
Library libraryOf(const std::string& name) {
    static const std::regex sdl(R"(^(SDL2/.*|SDL(_\w+)?\.h)$)");
    static const std::regex gl(R"(^(GL|GLES|GLES2|GLES3|EGL|KHR)/.*)");
    static const std::regex bullet(R"(^((bullet|Bullet\w*|LinearMath)/.*|bt[A-Z]\w*\.h)$)");
    static const std::regex sqlite(R"(^sqlite3(ext)?\.h$)");
    static const std::regex json(R"(^nlohmann/.*)");
    static const std::regex stb(R"(^(stb/.*|stb_\w+\.h)$)");
    if (std::regex_match(name, sdl)) return Library::Sdl;
    if (std::regex_match(name, gl)) return Library::Gl;
    if (std::regex_match(name, bullet)) return Library::Bullet;
    if (std::regex_match(name, sqlite)) return Library::Sqlite;
    if (std::regex_match(name, json)) return Library::Json;
    if (std::regex_match(name, stb)) return Library::Stb;
    return Library::None;
}

struct LibraryOwner {
    Library library;
    std::string_view folder;
    std::string_view rule;
};

// One row for each library except None. A library without a row would be let through everywhere
// outside game/ and content/. Subfolders of the owning folder count as inside it, so
// engine/render/gl/ may include stb.
constexpr std::array<LibraryOwner, 6> kLibraryOwners{{
    {Library::Sdl, "engine/platform/sdl/", "only engine/platform/sdl includes SDL headers"},
    {Library::Gl, "engine/render/gl/", "only engine/render/gl includes GL headers"},
    {Library::Bullet, "engine/physics/", "only engine/physics includes Bullet headers"},
    {Library::Sqlite, "engine/store/", "only engine/store includes SQLite headers"},
    {Library::Json, "engine/data/", "only engine/data includes nlohmann-json headers"},
    {Library::Stb, "engine/render/", "only engine/render includes stb headers"},
}};

std::string_view libraryRule(const std::string& file, Library library) {
    // Tested before the table so that these two folders get their own message rather than the
    // owner's.
    if (startsWith(file, "game/") || startsWith(file, "content/"))
        return "game/ and content/ include no SDL, GL, Bullet, SQLite, nlohmann-json or stb header";
    for (const LibraryOwner& owner : kLibraryOwners)
        if (owner.library == library && !startsWith(file, owner.folder)) return owner.rule;
    return {};
}

// ------------------------------------------------------------------ project files

struct FolderRule {
    // A prefix of the including file; the empty one matches every file.
    std::string_view from;
    std::vector<std::string_view> forbidden;
    std::vector<std::string_view> allowed;  // exceptions inside the forbidden folders
    std::string_view rule;
};

const std::vector<FolderRule>& folderRules() {
    // The first rule that matches names the violation: the direction rules before the module
    // rules of engine/, so an engine file that includes game/ is told that, not more.
    static const std::vector<FolderRule> rules{
        {"", {"tests/", "bench/"}, {}, "no source includes tests/ or bench/"},
        {"engine/",
         {"services/", "game/", "content/", "app/"},
         {},
         "engine/ includes nothing above it (services/, game/, content/, app/)"},
        {"services/",
         {"game/", "content/", "app/"},
         {},
         "services/ includes nothing of game/, content/ or app/"},
        {"game/", {"content/", "app/"}, {}, "game/ includes nothing of content/ or app/"},
        {"content/", {"app/"}, {}, "content/ includes nothing of app/"},
        {"engine/core/",
         {"engine/"},
         {"engine/core/", "engine/math/"},
         "engine/core includes no other engine module but engine/math"},
        {"engine/math/",
         {"engine/"},
         {"engine/math/"},
         "engine/math includes no other engine module"},
    };
    return rules;
}

bool underAny(std::string_view path, const std::vector<std::string_view>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](std::string_view folder) { return startsWith(path, folder); });
}

// For engine/core/world.cpp including engine/render/frame.h, the engine/ row does not forbid the
// target, but the engine/core/ row forbids engine/ and its exceptions do not cover render, so that
// rule is returned. A target such as "vector" lies under no forbidden folder and passes.
std::string_view folderRule(const std::string& file, const std::string& target) {
    for (const FolderRule& r : folderRules())
        if (startsWith(file, r.from) && underAny(target, r.forbidden) &&
            !underAny(target, r.allowed))
            return r.rule;
    return {};
}

// The root-relative path an include names. A quoted one is looked up beside the includer first
// (always when it starts with "./" or "../"); otherwise the name is taken from the source root,
// which is on every target's include path.
std::string projectPath(const fs::path& root, const fs::path& includer, const std::string& name,
                        bool quoted) {
    if (quoted) {
        // Resolved on the text alone, so the target need not exist: "../render/frame.h" in
        // engine/core/ gives engine/render/frame.h. Only a plain quoted name needs the file to be
        // there, and a failed lookup counts as absent.
        const fs::path beside = (includer.parent_path() / name).lexically_normal();
        std::error_code error;
        if (startsWith(name, "./") || startsWith(name, "../") || fs::is_regular_file(beside, error))
            return beside.lexically_relative(root).generic_string();
    }
    // Normalised so that the prefix tests see the real folder: "engine/../game/a.h" becomes
    // "game/a.h".
    return fs::path(name).lexically_normal().generic_string();
}

// ------------------------------------------------------------------ scanning

bool isSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return std::find(kSourceExtensions.begin(), kSourceExtensions.end(), extension) !=
           kSourceExtensions.end();
}

void scanFile(const fs::path& root, const fs::path& path, Scan& scan) {
    // Only blanks may stand before the '#', so an include behind "//" is not matched. The first
    // group keeps the opening delimiter, which tells quoted names from angled ones; the second is
    // the name.
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::string file = path.lexically_relative(root).generic_string();
    std::ifstream in(path);
    std::string line;
    std::smatch match;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!std::regex_search(line, match, includeLine)) continue;
        // Copied out, because the match only points into the line buffer that the next getline
        // overwrites.
        const std::string name = match[2];
        std::string_view rule;
        if (const Library library = libraryOf(name); library != Library::None)
            rule = libraryRule(file, library);
        else
            rule = folderRule(file, projectPath(root, path, name, match[1] == "\""));
        if (!rule.empty()) scan.violations.push_back({file, number, name, std::string(rule)});
    }
    ++scan.filesScanned;
}

}  // namespace

Scan scanTree(const fs::path& root) {
    std::vector<fs::path> files;
    for (std::string_view folder : kCheckedFolders) {
        std::error_code error;
        const fs::path dir = root / folder;
        // A missing folder is skipped, not an error, so a small tree can be checked. If all are
        // missing, the list stays empty and runCheck reports it.
        if (!fs::is_directory(dir, error)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the report the same on every machine
    // and keeps violations ordered by file.
    std::sort(files.begin(), files.end());
    Scan scan;
    for (const fs::path& file : files) scanFile(root, file, scan);
    return scan;
}

int runCheck(const fs::path& root, std::ostream& out) {
    const Scan scan = scanTree(root);
    if (scan.filesScanned == 0) {
        out << "layering: no sources under " << root.string()
            << " (engine/, services/, game/, content/, app/)\n";
        return 2;
    }
    for (const Violation& v : scan.violations)
        out << v.file << ':' << v.line << ": includes " << v.include << ": " << v.rule << '\n';
    out << "layering: " << scan.filesScanned << " files, " << scan.violations.size()
        << " violations\n";
    return scan.violations.empty() ? 0 : 1;
}

}  // namespace layering
