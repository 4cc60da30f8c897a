// The course's "softGround" props: what the loader reads and rejects, and the patch the builder
// makes from one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/course.h"
#include "content/course_builder.h"
#include "content/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/ground_deformer.h"
#include "game/props/ground_deformer_manager.h"
#include "tests/support/log_lines.h"

namespace content {
namespace {

using pacerun_test::dump;
using pacerun_test::errorsWithAll;

constexpr const char* kSource = "test_course.json";

// The entries go in as raw text between the brackets, so a caller with several props supplies the
// commas itself. The single block gives the course the same minimal floor in each test.
std::string courseWithProps(const std::string& props) {
    return R"({"blocks": [{"name": "Floor"}], "props": [)" + props + "]}";
}

// The first entry sets the fields explicitly and the second gives only its type, so one parse
// covers both reading and defaults, and shows that one entry's values do not leak into the next.
TEST(SoftGroundProp, ReadsEveryFieldAndDefaultsToThePatchComponentsSettings) {
    engine::LogCapture log;
    const auto layout = parseCourse(courseWithProps(R"(
        {"type": "softGround", "name": "Pad", "position": [1, 0.3, 2], "rotation": [0, 30, 0],
         "size": [3, 0.3, 5], "columns": 12, "rows": 20, "layer": "Props",
         "color": [0.5, 0.4, 0.3], "texture": "checker", "radius": 1, "depth": 0.2,
         "deformSpeed": 8, "restoreSpeed": 4, "normalUpdateInterval": 3},
        {"type": "softGround"})"),
                                    kSource);
    ASSERT_TRUE(layout) << dump(log);
    ASSERT_EQ(layout->softGrounds.size(), 2u);
    const SoftGroundProp& pad = layout->softGrounds[0];
    EXPECT_EQ(pad.name, "Pad");
    EXPECT_EQ(pad.placement.position, engine::Vec3(1, 0.3f, 2));
    EXPECT_EQ(pad.placement.rotation, engine::Vec3(0, 30, 0));
    EXPECT_EQ(pad.placement.size, engine::Vec3(3, 0.3f, 5));
    EXPECT_EQ(pad.placement.color, engine::Color(0.5f, 0.4f, 0.3f, 1));
    EXPECT_EQ(pad.columns, 12);
    EXPECT_EQ(pad.rows, 20);
    EXPECT_EQ(pad.layer, "Props");
    EXPECT_EQ(pad.texture, "checker");
    EXPECT_FLOAT_EQ(pad.radius, 1);
    EXPECT_FLOAT_EQ(pad.depth, 0.2f);
    EXPECT_FLOAT_EQ(pad.deformSpeed, 8);
    EXPECT_FLOAT_EQ(pad.restoreSpeed, 4);
    EXPECT_EQ(pad.normalUpdateInterval, 3);

    const SoftGroundProp& plain = layout->softGrounds[1];
    // The expected values come from a freshly made component, not from literals, so the loader's
    // defaults have to follow whenever the component's own settings change. Size, columns and
    // layer are compared with literals instead.
    const game::GroundDeformer component;
    EXPECT_EQ(plain.name, "SoftGround");
    EXPECT_EQ(plain.placement.size, engine::Vec3(4, 0.25f, 4));
    EXPECT_EQ(plain.columns, 32);
    EXPECT_EQ(plain.layer, "Ground");
    EXPECT_EQ(plain.radius, component.radius);
    EXPECT_EQ(plain.depth, component.depth);
    EXPECT_EQ(plain.deformSpeed, component.deformSpeed);
    EXPECT_EQ(plain.restoreSpeed, component.restoreSpeed);
    EXPECT_EQ(plain.normalUpdateInterval, component.normalUpdateInterval);
}

TEST(SoftGroundProp, ACourseWithoutPropsLoads) {
    engine::LogCapture log;
    const auto layout = parseCourse(R"({"blocks": [{"name": "Floor"}]})", kSource);
    ASSERT_TRUE(layout) << dump(log);
    EXPECT_TRUE(layout->softGrounds.empty());
}

// Each case puts one faulty entry after a good one, so its error has to say props[1]. The whole
// course is refused for a single bad prop, even though the first is valid.
TEST(SoftGroundProp, RejectsBadEntriesNamingFileEntryAndField) {
    // A valid first prop, so every case also checks that entries are counted.
    const std::string first = R"({"type": "softGround", "name": "Pad0", "position": [0, 0, 0]}, )";
    // The fixed part ends in a comma, so the fields passed in must not be empty or the JSON itself
    // would be broken. Type, name and position are valid here, which leaves the case's own field
    // as the only fault.
    auto pad = [](const std::string& fields) {
        return R"({"type": "softGround", "name": "Pad", "position": [0, 0, 0], )" + fields + "}";
    };
    struct Case {
        const char* name;
        std::string prop;
        std::vector<std::string> fragments;  // all in one error line
    };
    // The grid limits are tried just outside the range: 0 columns and 257 rows, where 1 to 256 is
    // accepted. Size and radius must be above 0, while depth and the two speeds may be 0, so those
    // are tried with negative numbers.
    const Case cases[] = {
        {"type missing",
         R"({"name": "Pad", "position": [0, 0, 0]})",
         {"props[1] (Pad):", "missing field \"type\""}},
        {"unknown type",
         R"({"type": "trampoline", "name": "Pad"})",
         {"props[1] (Pad)", "field \"type\"", "unknown value \"trampoline\"", "\"softGround\""}},
        {"unknown field", pad(R"("height": 1)"), {"props[1] (Pad)", "unknown field \"height\""}},
        {"flat size", pad(R"("size": [4, 0, 4])"), {"props[1] (Pad)", "field \"size\"", "above 0"}},
        {"no columns",
         pad(R"("columns": 0)"),
         {"props[1] (Pad)", "field \"columns\"", "from 1 to 256", "got 0"}},
        {"too many rows",
         pad(R"("rows": 257)"),
         {"props[1] (Pad)", "field \"rows\"", "from 1 to 256", "got 257"}},
        {"fractional columns",
         pad(R"("columns": 2.5)"),
         {"props[1] (Pad)", "field \"columns\"", "whole number"}},
        {"radius 0", pad(R"("radius": 0)"), {"props[1] (Pad)", "field \"radius\"", "above 0"}},
        {"negative depth",
         pad(R"("depth": -0.1)"),
         {"props[1] (Pad)", "field \"depth\"", "0 or above"}},
        {"negative deform speed",
         pad(R"("deformSpeed": -1)"),
         {"props[1] (Pad)", "field \"deformSpeed\"", "0 or above"}},
        {"negative restore speed",
         pad(R"("restoreSpeed": -1)"),
         {"props[1] (Pad)", "field \"restoreSpeed\"", "0 or above"}},
        {"normal interval 0",
         pad(R"("normalUpdateInterval": 0)"),
         {"props[1] (Pad)", "field \"normalUpdateInterval\"", "at least 1"}},
        {"unknown layer",
         pad(R"("layer": "Grund")"),
         {"props[1] (Pad)", "field \"layer\"", "unknown value \"Grund\""}},
        {"texture of another kind",
         pad(R"("texture": "arrows")"),
         {"props[1] (Pad)", "field \"texture\"", "unknown value \"arrows\""}},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps earlier errors out of the counts of exactly one below.
        engine::LogCapture log;
        EXPECT_FALSE(parseCourse(courseWithProps(first + c.prop), kSource)) << c.name;
        // The case is const, so its list is copied before the file prefix is added. For the first
        // case the line must hold "test_course.json: ", "props[1] (Pad):" and the missing field
        // message together.
        std::vector<std::string> fragments = c.fragments;
        fragments.insert(fragments.begin(), std::string(kSource) + ": ");
        EXPECT_EQ(errorsWithAll(log, fragments), 1) << c.name << "\n" << dump(log);
        // The closing summary is a separate line. Its count of 1 shows that the bad field did not
        // set off further errors.
        EXPECT_EQ(errorsWithAll(log, {"course layout not loaded (1 error)"}), 1) << c.name << "\n"
                                                                                 << dump(log);
    }
}

TEST(SoftGroundProp, BuildsAStreamedGridWhoseColliderTopIsTheRestSurface) {
    engine::World world;
    world.addSystem<engine::physics::PhysicsWorld>();
    SoftGroundProp prop;
    prop.name = "Pad";
    // The position is the middle of the pad's top face, not of its volume: with y 0.3 and height
    // 0.3 the collider has to reach from 0.0 up to 0.3, as checked below.
    prop.placement.position = {2, 0.3f, -1};
    prop.placement.size = {3, 0.3f, 5};
    prop.columns = 6;
    prop.rows = 10;
    prop.depth = 0.25f;
    prop.normalUpdateInterval = 2;
    CourseLayout layout;
    layout.softGrounds.push_back(prop);
    // The layers are set up before the course is built, because the pad is placed on one of them.
    // The callback holds the layout by reference, so the layout has to outlive the load.
    world.loadSceneNow({"course", [&](engine::World& w) {
                            setUpGameLayers(w);
                            buildCourse(w, layout);
                        }});
    engine::GameObject* pad = world.find("Pad");
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->layer(), GameLayers::Ground);
    auto* deformer = pad->getComponent<game::GroundDeformer>();
    ASSERT_TRUE(deformer);
    EXPECT_FLOAT_EQ(deformer->depth, 0.25f);
    EXPECT_EQ(deformer->normalUpdateInterval, 2);
    // The test adds no manager itself, so one has to come into being along with the pad.
    EXPECT_TRUE(game::GroundDeformerManager::Instance(world));
    const auto& mesh = *deformer->DeformedMesh();
    EXPECT_TRUE(mesh.dynamic);
    // 6 by 10 cells need one more vertex than cells in each direction, so 7 times 11, or 77.
    EXPECT_EQ(mesh.vertices.size(), 7u * 11u);
    // Both must point at the same mesh object. With a copy, the dents made by the deformer would
    // not show in what is drawn.
    EXPECT_EQ(pad->getComponent<engine::render::MeshRenderer>()->mesh.get(), &mesh);

    // The world has not been stepped since the load, so the bounds must already be right at this
    // point.
    const engine::physics::Bounds box = pad->getComponent<engine::physics::BoxCollider>()->bounds();
    EXPECT_NEAR(box.max().y, 0.3f, 1e-5f);  // the pad's top, where the grid rests
    EXPECT_NEAR(box.min().y, 0.0f, 1e-5f);
    // The collider may be wider than the patch but not narrower, or the edge of the grid would
    // have nothing under it.
    EXPECT_GE(box.size().x, 3.0f);
    EXPECT_GE(box.size().z, 5.0f);
    EXPECT_NEAR(pad->transform().transformPoint(mesh.boundsMax()).y, 0.3f, 1e-5f);
}

TEST(SoftGroundProp, TheShippedCourseHasSoftPatchesOnTheGround) {
    engine::LogCapture log;
    const auto layout = loadCourse(std::string(PACERUN_CONTENT_DIR) + "/course.json");
    ASSERT_TRUE(layout) << dump(log);
    // Without this check an empty list would skip the loop and the test would pass having looked
    // at nothing.
    ASSERT_FALSE(layout->softGrounds.empty());
    for (const SoftGroundProp& patch : layout->softGrounds) {
        // The dent stays above what the pad stands on, so it is never hidden under the floor.
        EXPECT_LE(patch.depth, patch.placement.size.y) << patch.name;
        EXPECT_EQ(patch.layer, "Ground") << patch.name;
    }
}

}  // namespace
}  // namespace content
