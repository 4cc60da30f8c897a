// The include rules on small trees written to a fresh temporary folder: a tree that keeps them
// passes, and each kind of violation is reported with its file, line, include and rule.
#include "tests/layering/include_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using Files = std::map<std::string, std::string>;  // path under the root -> text

// Every include the layers allow, one of each kind.
const Files& cleanTree() {
    // Includes may name files that are not in the tree, such as engine/physics/physics_world.h,
    // because the rules judge the path and not the file. The plain "world.h" in world.cpp is
    // different: it resolves to engine/core/ because that file lies beside it.
    static const Files files{
        {"engine/math/math.h", "#pragma once\n#include <glm/glm.hpp>\n"},
        {"engine/core/world.h",
         "#pragma once\n#include <vector>\n#include \"engine/math/math.h\"\n"
         "#include \"engine/core/handle.h\"\n"},
        {"engine/core/handle.h", "#pragma once\n"},
        {"engine/core/world.cpp", "#include \"world.h\"\n#include \"./handle.h\"\n"},
        {"engine/physics/simulation.cpp",
         "#include <btBulletDynamicsCommon.h>\n"
         "#include <BulletCollision/CollisionDispatch/btGhostObject.h>\n"
         "#include \"engine/core/world.h\"\n"},
        {"engine/platform/sdl/window.cpp",
         "#include <SDL.h>\n#include \"engine/render/frame.h\"\n"},
        {"engine/render/frame.h", "#pragma once\n"},
        {"engine/render/font.cpp", "#include <stb/stb_truetype.h>\n"},
        {"engine/render/gl/backend.cpp", "#include <GLES3/gl3.h>\n#include \"../frame.h\"\n"},
        {"engine/store/store.cpp", "#include <sqlite3.h>\n"},
        {"engine/data/json.h", "#pragma once\n#include <nlohmann/json.hpp>\n"},
        {"game/player/motor.h", "#pragma once\n#include \"engine/physics/physics_world.h\"\n"},
        {"content/scene.cpp", "#include \"game/player/motor.h\"\n#include <engine/core/world.h>\n"},
        {"app/main.cpp",
         "#include <CLI/CLI.hpp>\n#include \"content/scene.h\"\n"
         "#include \"engine/platform/sdl/window.h\"\n#include \"engine/store/store.h\"\n"},
        // Only the source folders are checked.
        {"tests/engine/window_test.cpp", "#include <SDL.h>\n#include \"game/player/motor.h\"\n"},
        {"engine/render/notes.txt", "#include <SDL.h>\n"},
    };
    return files;
}

// A tree of the given files under a fresh temporary folder.
class Tree {
public:
    // The folder member is created before this body runs, so its path can be used here. Parent
    // folders come first, since opening a file does not create them, and each stream is a
    // temporary that closes, and so writes out its text, at the end of its statement.
    explicit Tree(const Files& files) {
        for (const auto& [path, text] : files) {
            const std::filesystem::path file = dir_.path() / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
    }
    const std::filesystem::path& root() const { return dir_.path(); }

private:
    pacerun_test::TempDir dir_{"pacerun-layering"};
};

// The tree lists 16 files. The one under tests/ lies outside the checked folders and notes.txt has
// no source extension, which leaves 14. Adding a source to the tree means changing this and the
// summary text expected below.
constexpr int kSourcesInCleanTree = 14;

TEST(IncludeRules, ATreeThatKeepsEveryRulePasses) {
    const Tree tree(cleanTree());
    // With an empty root the scan would look for the folders in the working directory and judge
    // some other tree.
    ASSERT_FALSE(tree.root().empty());
    const layering::Scan scan = layering::scanTree(tree.root());
    EXPECT_EQ(scan.filesScanned, kSourcesInCleanTree);
    // Names each unexpected violation, where a bare count would not say which include broke a
    // rule.
    for (const layering::Violation& v : scan.violations)
        ADD_FAILURE() << v.file << ':' << v.line << ' ' << v.include << ": " << v.rule;

    std::ostringstream out;
    EXPECT_EQ(layering::runCheck(tree.root(), out), 0);
    EXPECT_EQ(out.str(), "layering: 14 files, 0 violations\n");
}

TEST(IncludeRules, EachKindOfViolationIsReportedWithItsFileLineAndRule) {
    struct Case {
        std::string file;
        std::string include;  // as written between the #include and the end of the line
        std::string rule;     // a fragment of the rule reported
    };
    const std::string gameLibraries = "game/ and content/ include no SDL, GL, Bullet, SQLite";
    const std::string engineAbove = "engine/ includes nothing above it";
    const std::string coreAlone = "engine/core includes no other engine module but engine/math";
    // Each row adds one forbidden include to the clean tree. Some name files already in it, such
    // as engine/core/world.cpp, others create a new file. The rows with "../" check that a
    // relative path is resolved before it is judged, and the one for not_written_yet.h that this
    // works without the target existing.
    const std::vector<Case> cases{
        // Libraries in game/ and content/.
        {"game/hud/hud.cpp", "<SDL.h>", gameLibraries},
        {"game/hud/hud.cpp", "<SDL2/SDL_events.h>", gameLibraries},
        {"content/scene.h", "<GLES3/gl3.h>", gameLibraries},
        {"game/player/motor.cpp", "<btBulletDynamicsCommon.h>", gameLibraries},
        {"content/course.cpp", "<BulletCollision/CollisionShapes/btBoxShape.h>", gameLibraries},
        {"game/progression/save.cpp", "<sqlite3.h>", gameLibraries},
        {"content/course.cpp", "<nlohmann/json.hpp>", gameLibraries},
        // Libraries outside the engine module that wraps them.
        {"engine/ui/canvas.cpp", "<SDL.h>", "only engine/platform/sdl includes SDL headers"},
        {"engine/render/camera.cpp", "<GLES3/gl3.h>", "only engine/render/gl includes GL"},
        {"engine/anim/rig.cpp", "<btBulletDynamicsCommon.h>", "only engine/physics includes"},
        {"engine/core/log.cpp", "<sqlite3.h>", "only engine/store includes SQLite"},
        {"app/session.cpp", "<SDL.h>", "only engine/platform/sdl includes SDL headers"},
        {"engine/input/script.cpp", "<nlohmann/json.hpp>", "only engine/data includes"},
        // The engine includes nothing above it.
        {"engine/physics/contacts.cpp", "\"game/player/motor.h\"", engineAbove},
        {"engine/render/frame.cpp", "\"content/scene.h\"", engineAbove},
        {"engine/core/world.cpp", "\"app/main.h\"", engineAbove},
        {"engine/ui/button.cpp", "<game/hud/hud.h>", engineAbove},
        {"engine/physics/contacts.cpp", "\"../../game/player/motor.h\"", engineAbove},
        // engine/core stands alone.
        {"engine/core/world.cpp", "\"engine/physics/physics_world.h\"", coreAlone},
        {"engine/core/world.cpp", "\"../render/frame.h\"", coreAlone},
        {"engine/core/world.cpp", "\"../physics/not_written_yet.h\"", coreAlone},
        {"engine/core/world.cpp", "<engine/render/frame.h>", coreAlone},
        {"engine/math/math.cpp", "\"engine/core/world.h\"", "engine/math includes no other"},
        // The other directions.
        {"game/hud/hud.cpp", "\"content/scene.h\"", "game/ includes nothing of content/ or app/"},
        {"game/hud/hud.cpp", "\"app/main.h\"", "game/ includes nothing of content/ or app/"},
        {"content/scene.cpp", "\"app/main.h\"", "content/ includes nothing of app/"},
        {"game/hud/hud.cpp", "\"tests/support/temp_dir.h\"", "no source includes tests/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " includes " + c.include);
        // A fresh copy for each case, so that one violation cannot carry over into the next.
        Files files = cleanTree();
        // Creates an empty entry when the clean tree has no such file. Otherwise the existing text
        // is kept after the new lines, and its own includes are scanned as well.
        std::string& text = files[c.file];
        // The violation on line 3, after lines the rules allow; with spaces a formatter keeps.
        text =
            "// " + c.file + "\n#include <vector>\n  #  include " + c.include + "  // why\n" + text;
        const Tree tree(files);
        const layering::Scan scan = layering::scanTree(tree.root());
        // Exactly one shows two things at once: the added include is caught, and nothing else in
        // the tree is. It is an ASSERT because front() below needs an element.
        ASSERT_EQ(scan.violations.size(), 1u);
        const layering::Violation& v = scan.violations.front();
        EXPECT_EQ(v.file, c.file);
        EXPECT_EQ(v.line, 3);
        // Drops the delimiters at both ends, quotes or angle brackets alike: "<SDL.h>" has 7
        // characters, and the 5 from index 1 are "SDL.h".
        EXPECT_EQ(v.include, c.include.substr(1, c.include.size() - 2));
        EXPECT_NE(v.rule.find(c.rule), std::string::npos) << v.rule;

        std::ostringstream out;
        EXPECT_EQ(layering::runCheck(tree.root(), out), 1);
        // Built from the reported rule in full, so the printed line must hold the file, line, name
        // and whole rule in this order and punctuation.
        EXPECT_NE(out.str().find(c.file + ":3: includes " + v.include + ": " + v.rule),
                  std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find("1 violations"), std::string::npos) << out.str();
    }
}

TEST(IncludeRules, ARootWithoutSourcesFailsInsteadOfPassing) {
    // The file sits directly in the root, outside the checked folders, so nothing is scanned even
    // though its text looks like a forbidden include.
    const Tree tree(Files{{"README.md", "#include <SDL.h>\n"}});
    std::ostringstream out;
    EXPECT_EQ(layering::runCheck(tree.root(), out), 2);
    EXPECT_NE(out.str().find("no sources under"), std::string::npos) << out.str();
    // A root that does not exist ends the same way, with code 2 and not an exception, because each
    // folder is tested for existence before it is walked.
    EXPECT_EQ(layering::runCheck(tree.root() / "missing", out), 2);
}

}  // namespace
