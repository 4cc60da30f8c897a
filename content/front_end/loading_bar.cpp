/*
 * Shared building blocks for the front end's screens: pinned elements, modal panels, a titled
 * backdrop and the loading bar. They only create and style objects, then return references or
 * pointers for the scene to wire up. Later elements are laid over earlier ones, so a screen's
 * backdrop is made first.
 */
#include "content/front_end/loading_bar.h"

#include "content/ui_parts.h"
#include "engine/ui/ui_element.h"

namespace content {

namespace ui = engine::ui;
using engine::GameObject;

namespace {
const engine::Color kBackdropTint{0.06f, 0.08f, 0.15f, 1};
const engine::Color kTitleColor{1, 0.85f, 0.3f, 1};
const engine::Color kBarBackTint{0.12f, 0.14f, 0.2f, 1};
const engine::Color kBarFillTint{0.35f, 0.85f, 0.35f, 1};
constexpr engine::Vec2 kBarSize{900, 44};
}  // namespace

// With one point as anchors and pivot, the offset runs from the parent's corner to the same corner
// of the element: anchor {1, 1} with x = -80 puts the right edge 80 units inside the parent.
GameObject& pinnedElement(engine::World& world, GameObject& parent, const std::string& name,
                          engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
    return ui::createElement(world, parent, name, anchor, anchor, anchor, position, size);
}

// The box is a child of the panel and the title a child of the box, so switching off the panel
// hides all of it. It is returned still active.
ModalPanel buildModalPanel(engine::World& world, GameObject& canvas, const std::string& name,
                           const std::string& title, engine::Vec2 boxSize) {
    ModalPanel built;
    built.panel = &fillElement(world, canvas, name + "Panel");
    addImage(*built.panel, {0, 0, 0, 0.65f});
    built.box = &pinnedElement(world, *built.panel, name + "Box", {0.5f, 0.5f}, {0, 0}, boxSize);
    addImage(*built.box, {0.1f, 0.12f, 0.2f, 0.97f});
    // Stretched across the top of the box: a width of 0 adds nothing to the parent's, so the title
    // is as wide as the box.
    GameObject& titleObject = ui::createElement(world, *built.box, name + "Title", {0, 1}, {1, 1},
                                                {0.5f, 1}, {0, -30}, {0, 100});
    addLabel(titleObject, title, 80, kFrontEndGold);
    return built;
}

GameObject& buildScreen(engine::World& world, const std::string& name, const std::string& title) {
    GameObject& canvas = createScreenCanvas(world, name).gameObject();
    // It takes every press that no control takes, so nothing reaches what a later canvas hides.
    addImage(fillElement(world, canvas, name + "Backdrop"), kBackdropTint);
    if (!title.empty()) {
        GameObject& titleObject = ui::createElement(world, canvas, name + "Title", {0, 1}, {1, 1},
                                                    {0.5f, 1}, {0, -90}, {0, 150});
        addLabel(titleObject, title, 120, kTitleColor);
    }
    return canvas;
}

LoadingBar buildLoadingBar(engine::World& world, GameObject& canvas) {
    GameObject& container = ui::createElement(world, canvas, "LoadingBar", {0.5f, 0}, {0.5f, 0},
                                              {0.5f, 0}, {0, 120}, kBarSize);
    LoadingBar bar;
    bar.container = &addImage(container, kBarBackTint, nullptr, false);
    // Pinned by its lower edge to the top of the bar with a gap of 12, so it runs from 120 + 44 +
    // 12 = 176 to 226 above the canvas's bottom.
    GameObject& caption = ui::createElement(world, container, "LoadingCaption", {0, 1}, {1, 1},
                                            {0.5f, 0}, {0, 12}, {0, 50});
    addLabel(caption, "LOADING", 40, {0.85f, 0.88f, 0.95f, 1});
    ui::Image& fill =
        addImage(fillElement(world, container, "LoadingFill"), kBarFillTint, nullptr, false);
    // A filled image shows only its fillAmount share, from the left: 0.5 shows 450 of the 900
    // units. The element's own size never has to change.
    fill.type = ui::ImageType::Filled;
    fill.fillMethod = ui::FillMethod::Horizontal;
    fill.fillOrigin = ui::FillOrigin::Left;
    fill.fillAmount = 0;
    bar.fill = &fill;
    // Hides the caption and fill along with the container, so whoever starts loading must activate
    // the container and not just raise the fill.
    container.setActive(false);
    return bar;
}

}  // namespace content
