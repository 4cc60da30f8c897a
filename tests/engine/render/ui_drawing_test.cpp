/*
 * Builds small UI hierarchies in a World and checks the screen quads that the render system
 * collects from them: their order, rectangles, texture coordinates, colours and textures. The
 * fixture turns UI drawing on and loads a scene with nothing in it, and its helpers then add
 * canvases, boxes and images. Tests change components in place and collect again, so a frame must
 * reflect the state at the time of that call. Order matters throughout, since a later quad is
 * drawn over an earlier one.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/navigation.h"
#include "engine/ui/rect_transform.h"

namespace {

using namespace engine;
using namespace engine::render;

class UiDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        enableUiDrawing(renderer);
        world.loadSceneNow({"ui", [](World&) {}});
    }
    GameObject& canvas(const std::string& name, int order) {
        GameObject& o = world.createObject(name);
        o.addComponent<ui::Canvas>().sortingOrder = order;
        return o;
    }
    // A box of `size` centred at `centre` (canvas units from the lower-left corner).
    GameObject& box(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
        GameObject& o = world.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        // Both anchors sit at the parent's lower-left corner and the pivot in the middle, so the
        // rectangle spans centre - size / 2 to centre + size / 2. A centre of 100 with a size of
        // 10 gives 95 to 105.
        o.addComponent<ui::RectTransform>().set(Vec2{0}, Vec2{0}, Vec2{0.5f}, centre, size);
        return o;
    }
    ui::Image& image(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size,
                     Color color) {
        auto& i = box(parent, name, centre, size).addComponent<ui::Image>();
        i.color = color;
        return i;
    }

    World world;
    // Must stay declared after world: members are initialised in declaration order, and this one
    // calls addSystem on the world.
    RenderSystem& renderer = world.addSystem<RenderSystem>();
};

TEST_F(UiDrawing, CanvasesDrawInSortingOrderAndElementsInHierarchyOrder) {
    // Created first but expected last, so creation order alone cannot make the test pass.
    GameObject& top = canvas("top", 5);
    GameObject& bottom = canvas("bottom", -1);
    image(top, "top image", {100, 100}, {10, 10}, {1, 0, 0, 1});
    ui::Image& parent = image(bottom, "parent", {200, 200}, {20, 20}, {0, 1, 0, 1});
    image(parent.gameObject(), "child", {0, 0}, {4, 4}, {0, 0, 1, 1});
    // An inactive object and a disabled component are separate ways to hide an image; neither may
    // leave a quad, so five images give three.
    image(bottom, "hidden", {0, 0}, {4, 4}, {1, 1, 1, 1}).gameObject().setActive(false);
    image(bottom, "disabled", {0, 0}, {4, 4}, {1, 1, 1, 1}).setEnabled(false);

    const Frame frame = renderer.collect(world);
    ASSERT_EQ(frame.screen.size(), 3u);
    EXPECT_EQ(frame.screen[0].color.g, 1);  // parent, then its child, then the top canvas
    EXPECT_EQ(frame.screen[1].color.b, 1);
    EXPECT_EQ(frame.screen[2].color.r, 1);
    EXPECT_EQ(frame.screen[2].min, Vec2(95, 95));
    EXPECT_EQ(frame.screen[2].max, Vec2(105, 105));
}

TEST_F(UiDrawing, FilledImagesSpriteRegionsAndGroupAlpha) {
    GameObject& root = canvas("c", 0);
    root.addComponent<ui::CanvasGroup>().alpha = 0.5f;
    ui::Image& bar = image(root, "bar", {960, 540}, {200, 100}, {1, 1, 1, 0.8f});
    bar.type = ui::ImageType::Filled;
    bar.fillAmount = 0.25f;
    auto sprite = std::make_shared<ui::Sprite>();
    sprite->texture = Texture::checker();
    // The sprite covers the right half of the texture, u from 0.5 to 1. A quarter fill keeps a
    // quarter of that span, 0.5 + 0.25 * 0.5 = 0.625, just as it keeps 50 of the 200 units of
    // width, 860 to 910.
    sprite->uvMin = {0.5f, 0};
    sprite->uvMax = {1, 1};
    bar.sprite = sprite;

    Frame frame = renderer.collect(world);
    ASSERT_EQ(frame.screen.size(), 1u);
    const ScreenQuad& q = frame.screen[0];
    EXPECT_EQ(q.min, Vec2(860, 490));
    EXPECT_EQ(q.max, Vec2(910, 590));
    EXPECT_FLOAT_EQ(q.uvMin.x, 0.5f);
    EXPECT_FLOAT_EQ(q.uvMax.x, 0.625f);
    // The image's own alpha times the group's: 0.8 * 0.5.
    EXPECT_FLOAT_EQ(q.color.a, 0.4f);
    EXPECT_EQ(q.texture, sprite->texture);

    bar.fillAmount = 0;
    EXPECT_TRUE(renderer.collect(world).screen.empty());
    // Full again, so that only the group's zero alpha can empty the frame.
    bar.fillAmount = 1;
    root.getComponent<ui::CanvasGroup>()->alpha = 0;
    EXPECT_TRUE(renderer.collect(world).screen.empty());
}

TEST_F(UiDrawing, TextSitsInItsRectangleByAlignment) {
    GameObject& root = canvas("c", 0);
    auto& text = box(root, "label", {500, 300}, {400, 100}).addComponent<ui::Text>();
    text.text = "Level 7";
    text.fontSize = 40;
    text.alignment = ui::TextAnchor::MiddleCenter;
    // Collects a new frame and returns its quad count, with the box around all quads in lo and hi.
    // The bounds start inverted so that the first quad replaces both; with no quads they stay that
    // way.
    auto bounds = [&](Vec2& lo, Vec2& hi) {
        const Frame frame = renderer.collect(world);
        lo = Vec2{1e9f};
        hi = Vec2{-1e9f};
        for (const ScreenQuad& q : frame.screen) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
            EXPECT_EQ(q.texture, defaultFont()->atlas);
        }
        return frame.screen.size();
    };
    Vec2 lo, hi;
    EXPECT_EQ(bounds(lo, hi), 6u);  // the space draws nothing
    EXPECT_NEAR((lo.x + hi.x) / 2, 500, 4);
    EXPECT_NEAR((lo.y + hi.y) / 2, 300, 8);
    EXPECT_NEAR(hi.y - lo.y, 40, 8);  // capitals and the descender-free line span about the em

    text.alignment = ui::TextAnchor::UpperLeft;
    bounds(lo, hi);
    // The rectangle spans 300 to 700 by 250 to 350 with y pointing up, so upper left means close
    // to 300 and just under 350.
    EXPECT_NEAR(lo.x, 300, 6);
    EXPECT_LE(hi.y, 350);
    EXPECT_GT(hi.y, 330);

    // Drawn at a smaller render size than the canvas lays out against: scaled to fit.
    renderer.setScreenSize({960, 540});
    // The scale is one half here, which takes the label's centre from x 500 to 250.
    text.alignment = ui::TextAnchor::MiddleCenter;
    bounds(lo, hi);
    EXPECT_NEAR((lo.x + hi.x) / 2, 250, 3);
}

TEST_F(UiDrawing, TheFocusedButtonIsFramedAfterItsLabel) {
    auto& navigation = world.addSystem<ui::Navigation>();
    navigation.highlightWidth = 5;
    navigation.highlightEdgeWidth = 2;
    GameObject& c = canvas("menu", 0);
    ui::Image& face = image(c, "button", {200, 200}, {100, 50}, {0, 0, 1, 1});
    image(face.gameObject(), "label", {50, 25}, {40, 20}, {0, 1, 0, 1}).raycastTarget = false;
    auto& button = face.gameObject().addComponent<ui::Button>();
    EXPECT_EQ(renderer.collect(world).screen.size(), 2u) << "no frame without a focus";

    ASSERT_TRUE(navigation.focus(world, button));
    const Frame frame = renderer.collect(world);
    ASSERT_EQ(frame.screen.size(), 10u) << "the button, its label, then the edge and the band";
    // Four consecutive side quads starting at index first, with the outer bounds they must reach
    // together.
    struct Ring {
        std::size_t first;
        Color color;
        Vec2 lo, hi;
    };
    // The band reaches 5 units out from the button and the edge 2 more, so the left sides are at
    // 150 - 5 = 145 and 150 - 7 = 143. The edge comes first in the frame, and the band is drawn
    // after it.
    const Ring rings[] = {{2, navigation.highlightEdgeColor, {143, 168}, {257, 232}},
                          {6, navigation.highlightColor, {145, 170}, {255, 230}}};
    for (const Ring& r : rings) {
        Vec2 lo{1e9f}, hi{-1e9f};
        for (std::size_t i = r.first; i < r.first + 4; ++i) {
            const ScreenQuad& side = frame.screen[i];
            EXPECT_EQ(side.color, r.color) << "quad " << i;
            lo = glm::min(lo, side.min);
            hi = glm::max(hi, side.max);
            // Each side lies outside the button's rectangle (150..250 x 175..225).
            const bool outside =
                side.max.x <= 150 || side.min.x >= 250 || side.max.y <= 175 || side.min.y >= 225;
            EXPECT_TRUE(outside) << "quad " << i;
        }
        EXPECT_EQ(lo, r.lo);
        EXPECT_EQ(hi, r.hi);
    }
}

}  // namespace
