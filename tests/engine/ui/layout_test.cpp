/*
 * Checks the arithmetic that turns a canvas and its elements into rectangles, local points,
 * opacity and image fill. The tests mostly run a table of cases: a UiTestWorld supplies the screen
 * and the canvas, elements are built under it, and the results are compared with values worked out
 * by hand. Scale comes first because the later results rest on it: a screen rectangle is the
 * canvas rectangle times the scale factor, and a screen point is divided by it. No test here steps
 * a frame, so a changed field must show in the next query without a world update.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "tests/engine/ui/ui_test_world.h"

namespace {

using engine::Vec2;
using engine::ui::Canvas;
using engine::ui::Rect;
using engine::ui::RectTransform;
using uitest::UiTestWorld;

// Each component has its own check, so a failure shows whether position or size is off. The
// tolerance of a thousandth absorbs float rounding.
void expectRect(const Rect& r, const Rect& expected) {
    EXPECT_NEAR(r.x, expected.x, 1e-3f);
    EXPECT_NEAR(r.y, expected.y, 1e-3f);
    EXPECT_NEAR(r.width, expected.width, 1e-3f);
    EXPECT_NEAR(r.height, expected.height, 1e-3f);
}

// The rows rest on a reference of 1920x1080: a 2400x1080 screen gives 2400 / 1920 = 1.25 by width
// and 1080 / 1080 = 1 by height. The match value weighs the two as exponents, so 0.5 gives
// sqrt(1.25 * 1), about 1.118. A plain average would be 1.125, which the tolerance of 1e-4
// rejects.
TEST(CanvasScale, FitsTheReferenceResolutionToTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},
        {{3840, 2160}, 0.0f, 2.0f},
        {{3840, 2160}, 1.0f, 2.0f},
        {{1280, 720}, 0.5f, 2.0f / 3.0f},
        {{2400, 1080}, 0.0f, 1.25f},             // width only
        {{2400, 1080}, 1.0f, 1.0f},              // height only
        {{2400, 1080}, 0.5f, std::sqrt(1.25f)},  // blended in log space
        {{3840, 1080}, 0.5f, std::sqrt(2.0f)},
        {{1920, 1080}, 7.0f, 1.0f},  // match clamped
        {{2400, 1080}, -3.0f, 1.25f},
        {{0, 1080}, 0.5f, 0.0f},  // no screen: nothing to lay out
    };
    UiTestWorld ui;
    for (const Case& c : cases) {
        // The screen is passed as an argument, so the canvas only needs its match value changed
        // from row to row. Values outside 0 to 1 count as the nearer end: -3 acts as 0 and gives
        // the width ratio.
        ui.canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(ui.canvas->scaleFactorFor(c.screen), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    ui.canvas->matchWidthOrHeight = 0.5f;
    ui.input.setScreenSize({3840, 2160});
    EXPECT_FLOAT_EQ(ui.canvas->scaleFactor(), 2.0f);  // the live screen comes from the input system
}

// The pivot's place is the anchor point plus the position, and the rectangle starts pivot times
// size before it. For the upper-right row that is 1920 - 10 - 100 = 1810 and 1080 - 10 - 100 =
// 970. When the anchors differ, size is added to the span between them: the stretched row is 1920
// - 20 = 1900 wide.
TEST(RectLayout, AnchorsPivotPositionAndSizeGiveTheScreenRect) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect expectedScreen;  // at 1920x1080, scale 1
        Rect expectedLocal;
    };
    const Case cases[] = {
        {"lower-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {10, 20, 100, 50},
         {0, 0, 100, 50}},
        {"centred pivot",
         {0, 0},
         {0, 0},
         {0.5f, 0.5f},
         {300, 300},
         {200, 100},
         {200, 250, 200, 100},
         {-100, -50, 200, 100}},
        {"upper-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 100},
         {1810, 970, 100, 100},
         {-100, -100, 100, 100}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {10, 20, 1900, 1040},
         {-950, -520, 1900, 1040}},
        {"right half",
         {0.5f, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {0, 0},
         {960, 0, 960, 1080},
         {0, 0, 960, 1080}},
    };
    UiTestWorld ui;
    for (const Case& c : cases) {
        // The elements pile up on one canvas from row to row. That does no harm, since an element
        // is laid out from its parent and not from its siblings.
        auto& o = ui.element(*ui.canvasObject, c.name, c.anchorMin, c.anchorMax, c.pivot,
                             c.position, c.size);
        const auto& rect = *o.getComponent<RectTransform>();
        SCOPED_TRACE(c.name);
        expectRect(rect.screenRect(), c.expectedScreen);
        // The local rectangle has the pivot as its origin, so it depends on pivot and size but not
        // on position: a centred pivot on 200 x 100 starts at (-100, -50).
        expectRect(rect.rect(), c.expectedLocal);
    }
}

TEST(RectLayout, ChildrenLayOutInTheirParentAndScaleWithTheCanvas) {
    UiTestWorld ui({3840, 2160});  // scale 2: canvas units are two pixels
    auto& panel =
        ui.element(*ui.canvasObject, "panel", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
    // The child hangs from the panel's upper-right corner, canvas (500, 300). Its pivot lands at
    // (490, 290), and taking off its own 50 units gives (440, 240), or (880, 480) in pixels.
    auto& child = ui.element(panel, "child", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50});
    // With a size of zero the anchors alone set the extent: the full 400 units of width and half
    // of the 200 units of height, which is 800 x 200 pixels at scale 2.
    auto& filler = ui.element(panel, "filler", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});

    expectRect(panel.getComponent<RectTransform>()->screenRect(), {200, 200, 800, 400});
    expectRect(child.getComponent<RectTransform>()->canvasRect(), {440, 240, 50, 50});
    expectRect(child.getComponent<RectTransform>()->screenRect(), {880, 480, 100, 100});
    expectRect(filler.getComponent<RectTransform>()->screenRect(), {200, 200, 800, 200});

    // The panel moves: its children follow without being touched.
    panel.getComponent<RectTransform>()->anchoredPosition = {0, 0};
    expectRect(child.getComponent<RectTransform>()->canvasRect(), {340, 140, 50, 50});
}

// The screen point is first divided by the scale, then the pivot's place is subtracted. On the
// 960x540 screen the scale is 0.5, so x = 300 becomes 600 and lies 100 units right of the pivot at
// 500.
TEST(ScreenToLocal, PointsAreMeasuredFromThePivotInCanvasUnits) {
    struct Case {
        Vec2 screen;
        Vec2 pivot;
        Vec2 screenPoint;
        Vec2 expected;
    };
    // Element: anchored at the lower-left, pivot placed at canvas (500, 400), 200 x 100 units.
    const Case cases[] = {
        {{1920, 1080}, {0.5f, 0.5f}, {500, 400}, {0, 0}},
        {{1920, 1080}, {0.5f, 0.5f}, {580, 350}, {80, -50}},
        {{1920, 1080}, {0, 0}, {500, 400}, {0, 0}},
        {{1920, 1080}, {0, 0}, {600, 450}, {100, 50}},
        {{3840, 2160}, {0.5f, 0.5f}, {1000, 800}, {0, 0}},  // scale 2
        {{3840, 2160}, {0.5f, 0.5f}, {1200, 800}, {100, 0}},
        {{960, 540}, {0.5f, 0.5f}, {300, 200}, {100, 0}},  // scale 0.5
    };
    for (const Case& c : cases) {
        UiTestWorld ui(c.screen);
        auto& o =
            ui.element(*ui.canvasObject, "e", {0, 0}, {0, 0}, c.pivot, {500, 400}, {200, 100});
        // Starts with an x that no row expects, so a call that reports success without writing its
        // result fails.
        Vec2 local{-1};
        ASSERT_TRUE(engine::ui::screenPointToLocalPointInRectangle(*o.getComponent<RectTransform>(),
                                                                   c.screenPoint, nullptr, local));
        EXPECT_NEAR(local.x, c.expected.x, 1e-3f) << c.screen.x << " " << c.screenPoint.x;
        EXPECT_NEAR(local.y, c.expected.y, 1e-3f) << c.screen.x << " " << c.screenPoint.y;
    }
}

TEST(ScreenToLocal, AnElementOutsideAnyCanvasCannotBeProjected) {
    UiTestWorld ui;
    auto& loose = ui.world.createObject("loose");
    auto& rect = loose.addComponent<RectTransform>();
    // Starts away from zero to show that a failed projection still overwrites the output with (0,
    // 0).
    Vec2 local{5, 5};
    EXPECT_FALSE(engine::ui::screenPointToLocalPointInRectangle(rect, {10, 10}, nullptr, local));
    EXPECT_EQ(local, Vec2(0, 0));
}

TEST(CanvasGroups, AlphaMultipliesAndFlagsCombineUpToAGroupThatIgnoresItsParents) {
    UiTestWorld ui;
    auto& outer =
        ui.element(*ui.canvasObject, "outer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false);
    // The inner element keeps its Image because the test reads the image's effective alpha; the
    // outer one is built without.
    auto& inner = ui.element(outer, "inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& outerGroup = outer.addComponent<engine::ui::CanvasGroup>();
    auto& innerGroup = inner.addComponent<engine::ui::CanvasGroup>();
    outerGroup.alpha = 0.5f;
    outerGroup.interactable = false;
    innerGroup.alpha = 0.5f;
    inner.getComponent<engine::ui::Image>()->color.a = 0.8f;

    auto state = engine::ui::groupStateOf(inner);
    EXPECT_FLOAT_EQ(state.alpha, 0.25f);
    EXPECT_FALSE(state.interactable);
    EXPECT_TRUE(state.blocksRaycasts);
    // The image's own alpha is multiplied by that of the groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(inner.getComponent<engine::ui::Image>()->effectiveAlpha(), 0.2f);

    innerGroup.ignoreParentGroups = true;
    // The inner group still counts itself; the walk up stops after it, so the outer 0.5 and the
    // blocked interaction drop out.
    state = engine::ui::groupStateOf(inner);
    EXPECT_FLOAT_EQ(state.alpha, 0.5f);
    EXPECT_TRUE(state.interactable);

    innerGroup.ignoreParentGroups = false;
    outerGroup.setEnabled(false);  // a disabled group has no effect
    state = engine::ui::groupStateOf(inner);
    EXPECT_FLOAT_EQ(state.alpha, 0.5f);
    EXPECT_TRUE(state.interactable);
}

// The result is a pair of corners in fractions of the image. Right and Top measure back from the
// far edge, so 0.3 from the right starts at 1 - 0.3 = 0.7. Amounts are clamped to 0 to 1, and a
// Simple image ignores the amount.
TEST(ImageFill, FilledImagesDrawTheirShareFromTheOrigin) {
    struct Case {
        engine::ui::ImageType type;
        engine::ui::FillMethod method;
        engine::ui::FillOrigin origin;
        float amount;
        Vec2 min, max;
    };
    using engine::ui::FillMethod;
    using engine::ui::FillOrigin;
    using engine::ui::ImageType;
    const Case cases[] = {
        {ImageType::Simple, FillMethod::Horizontal, FillOrigin::Left, 0.3f, {0, 0}, {1, 1}},
        {ImageType::Filled, FillMethod::Horizontal, FillOrigin::Left, 0.3f, {0, 0}, {0.3f, 1}},
        {ImageType::Filled, FillMethod::Horizontal, FillOrigin::Right, 0.3f, {0.7f, 0}, {1, 1}},
        {ImageType::Filled, FillMethod::Vertical, FillOrigin::Bottom, 0.25f, {0, 0}, {1, 0.25f}},
        {ImageType::Filled, FillMethod::Vertical, FillOrigin::Top, 0.25f, {0, 0.75f}, {1, 1}},
        {ImageType::Filled, FillMethod::Horizontal, FillOrigin::Left, 1.7f, {0, 0}, {1, 1}},
        {ImageType::Filled, FillMethod::Horizontal, FillOrigin::Left, -2.0f, {0, 0}, {0, 1}},
    };
    UiTestWorld ui;
    auto& image = *ui.box("bar", {100, 100}, {100, 20}).getComponent<engine::ui::Image>();
    for (const Case& c : cases) {
        // One image serves all rows, so each row sets all four fields and nothing carries over
        // from the row before.
        image.type = c.type;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillAmount = c.amount;
        Vec2 min, max;
        image.filledFraction(min, max);
        EXPECT_NEAR(min.x, c.min.x, 1e-5f);
        EXPECT_NEAR(min.y, c.min.y, 1e-5f);
        EXPECT_NEAR(max.x, c.max.x, 1e-5f);
        EXPECT_NEAR(max.y, c.max.y, 1e-5f);
    }
}

}  // namespace
