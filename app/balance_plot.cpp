/*
 * Draws balance tables as a line chart made of UI elements and captures it as a picture.
 * drawBalancePlot opens an offscreen display, sets up a temporary world with a renderer, has
 * buildBalancePlot fill it, and takes one capture. A single BalancePlotScale is fitted to all runs
 * together, and the grid, the labels and the curves get their positions from its at(), so they
 * stay aligned. Elements are created from back to front: background, axes, runs, legend. A run's
 * index picks its colour in both the curve and the legend.
 */
#include "app/balance_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/display.h"
#include "engine/core/game_object.h"
#include "engine/render/font.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_element.h"

namespace app {
namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::Vec2;

// Canvas units with the origin at the lower left. The plot area spans x 200 to 1860 and y 150 to
// 940; the margins around it hold the time labels, the level labels and the titles, so moving it
// means checking the offsets in drawAxes.
constexpr Vec2 kCanvas{1920, 1080};
const ui::Rect kArea{200, 150, 1660, 790};
constexpr float kLineWidth = 5;
constexpr float kMarkerSize = 13;
constexpr int kLabelSize = 26;

const Color kBackground{0.97f, 0.97f, 0.96f, 1};
const Color kAreaColor{1, 1, 1, 1};
const Color kGridColor{0.86f, 0.87f, 0.89f, 1};
const Color kAxisColor{0.2f, 0.22f, 0.25f, 1};
const Color kTextColor{0.12f, 0.13f, 0.15f, 1};
const Color kNoteColor{0.42f, 0.44f, 0.48f, 1};

// 1, 2 or 5 times a power of ten, near range / ticks.
double niceStep(double range, int ticks) {
    // The floor of 1e-9 keeps log10 away from zero. The step is rounded up, so about `ticks` steps
    // or fewer cover the range: 37 over 8 ticks gives 4.625 and becomes 5, while 70 over 8 gives
    // 8.75 and becomes 10.
    const double raw = std::max(range, 1e-9) / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    return (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
}

// %g drops trailing zeros, so axis labels read 5 or 2.5 rather than 5.000000.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A plain-colour element at a canvas rectangle (lower-left origin).
ui::Image& box(engine::World& world, engine::GameObject& parent, const char* name,
               const ui::Rect& rect, Color color) {
    // With both anchors and the pivot at the parent's lower-left corner, the rectangle's own
    // numbers serve as position and size. This holds for parents that span the canvas, like the
    // plot's root.
    engine::GameObject& object =
        ui::createElement(world, parent, name, {0, 0}, {0, 0}, {0, 0}, rect.min(), rect.size());
    auto& image = object.addComponent<ui::Image>();
    image.color = color;
    image.raycastTarget = false;
    return image;
}

ui::Text& label(engine::World& world, engine::GameObject& parent, const std::string& text,
                const ui::Rect& rect, ui::TextAnchor alignment, int size = kLabelSize,
                Color color = kTextColor, bool bold = false) {
    engine::GameObject& object = ui::createElement(world, parent, "BalancePlotLabel", {0, 0},
                                                   {0, 0}, {0, 0}, rect.min(), rect.size());
    auto& t = object.addComponent<ui::Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = alignment;
    t.color = color;
    t.font = bold ? engine::render::boldFont() : engine::render::defaultFont();
    t.raycastTarget = false;
    return t;
}

// A run's points by level: the first time each level was reached, when it has one.
std::map<int, std::optional<double>> pointsOf(const BalanceRun& run) {
    std::map<int, std::optional<double>> points;
    // emplace leaves an existing entry alone: for rows with level 4 at 30 s and again at 90 s, 30
    // s stays. A first row without a time also stays, and the level is then a gap.
    for (const LevelReached& level : run.levels) points.emplace(level.level, level.timeReached);
    return points;
}

void drawRun(engine::World& world, engine::GameObject& parent, const BalanceRun& run, Color color,
             const BalancePlotScale& scale) {
    const auto points = pointsOf(run);
    for (auto it = points.begin(); it != points.end(); ++it) {
        // A level without a time gets no marker, and the check on `next` below stops the line from
        // the level before it.
        if (!it->second) continue;
        const Vec2 here = scale.at(it->first, *it->second);
        const auto next = std::next(it);
        // Only neighbouring levels that both have a time are joined: anything else is a gap.
        if (next != points.end() && next->first == it->first + 1 && next->second)
            for (const ui::Rect& piece :
                 lineRects(here, scale.at(next->first, *next->second), kLineWidth))
                box(world, parent, "BalancePlotLine", piece, color);
        // Created after the line that leaves this level, so the marker lies over the line's start.
        // A level with gaps on both sides shows as a marker alone.
        box(world, parent, "BalancePlotMarker",
            {here.x - kMarkerSize / 2, here.y - kMarkerSize / 2, kMarkerSize, kMarkerSize}, color);
    }
}

void drawAxes(engine::World& world, engine::GameObject& root, const BalancePlotScale& scale) {
    const ui::Rect area = BalancePlotScale::area();
    box(world, root, "BalancePlotArea", area, kAreaColor);
    const double unit = scale.minutes() ? 60 : 1;
    // The small tolerance keeps the top grid line when repeated addition overshoots timeTop by a
    // rounding error. The loop ends only because the scale's step is always above zero.
    for (double t = 0; t <= scale.timeTop() + 1e-6; t += scale.timeStep()) {
        const float y = scale.at(scale.firstLevel(), t).y;
        box(world, root, "BalancePlotGrid", {area.x, y - 1, area.width, 2}, kGridColor);
        // t stays in seconds for the position and is divided only for the text: on a minutes axis,
        // 300 is labelled 5.
        label(world, root, number(t / unit), {area.x - 190, y - 20, 175, 40},
              ui::TextAnchor::MiddleRight);
    }
    // The lines start at the first level, and the last level gets one only if a step lands on it:
    // levels 1 to 50 have a step of 5 and are labelled 1, 6, and so on up to 46.
    for (int level = scale.firstLevel(); level <= scale.lastLevel(); level += scale.levelStep()) {
        const float x = scale.at(level, 0).x;
        box(world, root, "BalancePlotGrid", {x - 1, area.y, 2, area.height}, kGridColor);
        box(world, root, "BalancePlotTick", {x - 1.5f, area.y - 12, 3, 12}, kAxisColor);
        label(world, root, std::to_string(level), {x - 60, area.y - 66, 120, 40},
              ui::TextAnchor::MiddleCenter);
    }
    box(world, root, "BalancePlotAxis", {area.x - 3, area.y - 3, 3, area.height + 3}, kAxisColor);
    box(world, root, "BalancePlotAxis", {area.x - 3, area.y - 3, area.width + 3, 3}, kAxisColor);
    label(world, root, "level", {area.x, 40, area.width, 44}, ui::TextAnchor::MiddleCenter, 30);
    label(world, root,
          std::string("game time when the level was reached (") +
              (scale.minutes() ? "minutes" : "seconds") + ")",
          {area.x - 10, area.max().y + 12, area.width, 40}, ui::TextAnchor::LowerLeft, 28);
    label(world, root, "Time to reach each level", {0, 1000, kCanvas.x, 60},
          ui::TextAnchor::MiddleCenter, 44, kTextColor, true);
    label(world, root, "a break in a line: a level never reached, or with no time",
          {area.x, 40, area.width, 44}, ui::TextAnchor::MiddleRight, 22, kNoteColor);
}

// A table's path as it fits the legend: whole, else its folder and file name, else their end.
std::string legendName(const std::string& path) {
    // The limit counts bytes. Tables are usually all called levels.csv, so the folder is kept to
    // tell runs apart; if that is still too long, "..." and the last 41 bytes remain, which is 44
    // again.
    constexpr std::size_t kFits = 44;
    if (path.size() <= kFits) return path;
    const std::filesystem::path whole(path);
    const std::string shorter = (whole.parent_path().filename() / whole.filename()).string();
    if (shorter.size() <= kFits) return shorter;
    return "..." + shorter.substr(shorter.size() - (kFits - 3));
}

void drawLegend(engine::World& world, engine::GameObject& root,
                const std::vector<BalanceRun>& runs) {
    const ui::Rect area = BalancePlotScale::area();
    constexpr float kRow = 38;
    // 38 units a row plus 8 above and 8 below: three runs give 130. The panel hangs from the top
    // left of the plot area and grows downwards.
    const float height = kRow * static_cast<float>(runs.size()) + 16;
    const ui::Rect panel{area.x + 20, area.max().y - 20 - height, 640, height};
    box(world, root, "BalancePlotLegend", panel, {1, 1, 1, 0.92f});
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const float y = panel.max().y - 8 - kRow * static_cast<float>(i + 1);
        box(world, root, "BalancePlotSwatch", {panel.x + 14, y + kRow / 2 - 4, 44, 8},
            balanceRunColor(i));
        std::string name = legendName(runs[i].name);
        // A run without levels draws no curve but keeps its row, so the legend still accounts for
        // each table given.
        if (runs[i].levels.empty()) name += " (no levels)";
        label(world, root, name, {panel.x + 70, y, panel.width - 80, kRow},
              ui::TextAnchor::MiddleLeft, 24);
    }
}

}  // namespace

// Finds the range of levels and the latest time over all runs, then picks steps for both axes.
// Level 0 stands for none seen yet, so levels must be 1 or higher. Without any levels the axis
// runs from 1 to 2.
BalancePlotScale::BalancePlotScale(const std::vector<BalanceRun>& runs) {
    int first = 0, last = 0;
    double latest = 0;
    for (const BalanceRun& run : runs)
        for (const LevelReached& level : run.levels) {
            first = first ? std::min(first, level.level) : level.level;
            last = std::max(last, level.level);
            if (level.timeReached) latest = std::max(latest, *level.timeReached);
        }
    firstLevel_ = first ? first : 1;
    // At least one level of width, because at() divides by the difference; a single level would
    // make it zero.
    lastLevel_ = std::max(last, firstLevel_ + 1);
    // niceStep can return a fraction: a range of 9 over 20 ticks gives 0.5, which the cast turns
    // into 0. The max makes it 1, as drawAxes would never finish with a step of 0.
    levelStep_ = std::max(1, static_cast<int>(niceStep(lastLevel_ - firstLevel_, 20)));
    minutes_ = latest >= 600;
    const double unit = minutes_ ? 60 : 1;
    // The step is chosen in the unit shown and then converted back to seconds. For a latest time
    // of 1500 s that is 25 minutes over 8 ticks, 3.125, rounded up to 5 minutes and stored as 300.
    timeStep_ = niceStep(std::max(latest, unit) / unit, 8) * unit;
    // Rounds the latest time up to a whole step: with a step of 300, 1300 s gives a top of 1500.
    // Subtracting 1e-9 stops an exact multiple from gaining an extra step through rounding. When
    // the latest time is 0, the top is one step, so at() never divides by zero.
    timeTop_ = std::max(timeStep_, std::ceil(latest / timeStep_ - 1e-9) * timeStep_);
}

ui::Rect BalancePlotScale::area() {
    return kArea;
}

Vec2 BalancePlotScale::at(double level, double seconds) const {
    // A little room inside the area, so the first and last markers are not cut by the axes.
    const float inset = 24;
    // The inset applies at both sides but only at the top, so time 0 lies exactly on the lower
    // axis. On a scale of levels 1 to 11, level 6 gives u = 0.5 and x = 1030; a time equal to
    // timeTop gives y = 916, 24 below the area's upper edge.
    const double u = (level - firstLevel_) / static_cast<double>(lastLevel_ - firstLevel_);
    const double v = seconds / timeTop_;
    return {kArea.x + inset + static_cast<float>(u) * (kArea.width - 2 * inset),
            kArea.y + static_cast<float>(v) * (kArea.height - inset)};
}

std::vector<ui::Rect> lineRects(Vec2 a, Vec2 b, float thickness) {
    // Builds a slanted line from upright rectangles, about one per unit of the shorter extent, so
    // each stair is at most one unit high. From (0, 0) to (100, 3) that is three pieces, each
    // about 33 long and 1 high before thickening.
    const Vec2 d = b - a;
    const bool alongY = std::abs(d.y) <= std::abs(d.x);  // step along the shorter extent
    const float shorter = alongY ? std::abs(d.y) : std::abs(d.x);
    // A horizontal, vertical or zero-length line has a shorter extent of 0 and still needs one
    // piece.
    const int steps = std::max(1, static_cast<int>(std::ceil(shorter)));
    std::vector<ui::Rect> rects;
    rects.reserve(steps);
    const float half = thickness / 2;
    for (int i = 0; i < steps; ++i) {
        const Vec2 p = a + d * (static_cast<float>(i) / steps);
        const Vec2 q = a + d * (static_cast<float>(i + 1) / steps);
        // The min and max put the corners in order for lines that run down or to the left. Growing
        // each piece by half the thickness on all sides makes neighbours overlap, so the line has
        // no breaks at the joints.
        rects.push_back(ui::Rect::fromMinMax(glm::min(p, q) - half, glm::max(p, q) + half));
    }
    return rects;
}

Color balanceRunColor(std::size_t run) {
    static const Color kColors[] = {{0.12f, 0.47f, 0.71f, 1}, {0.89f, 0.47f, 0.1f, 1},
                                    {0.17f, 0.63f, 0.17f, 1}, {0.84f, 0.15f, 0.16f, 1},
                                    {0.58f, 0.4f, 0.74f, 1},  {0.55f, 0.34f, 0.29f, 1},
                                    {0.89f, 0.47f, 0.76f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    // The colours repeat after eight runs: run 8 looks like run 0.
    return kColors[run % std::size(kColors)];
}

void buildBalancePlot(engine::World& world, const std::vector<BalanceRun>& runs) {
    engine::GameObject& root = world.createObject("BalancePlot");
    auto& canvas = root.addComponent<ui::Canvas>();
    canvas.referenceResolution = kCanvas;
    box(world, root, "BalancePlotBackground", {0, 0, kCanvas.x, kCanvas.y}, kBackground);
    const BalancePlotScale scale(runs);
    drawAxes(world, root, scale);
    for (std::size_t i = 0; i < runs.size(); ++i)
        drawRun(world, root, runs[i], balanceRunColor(i), scale);
    drawLegend(world, root, runs);
}

std::optional<engine::render::Image> drawBalancePlot(const std::vector<BalanceRun>& runs,
                                                     std::string& error) {
    // Declared before the world, so the GL context outlives the renderer that uses it.
    Display display = openOffscreenDisplay(kBalancePlotWidth, kBalancePlotHeight);
    // `error` is written only on the paths that return no picture, so callers should test the
    // result and not the string.
    if (!display.draws()) {
        error = "no offscreen OpenGL ES 3 surface could be opened";
        return std::nullopt;
    }
    std::optional<engine::render::Image> picture;
    {
        engine::World world;
        // The backend moves into the renderer, while the window whose surface it draws on stays in
        // `display`; both are needed until the capture is done.
        auto& renderer = world.addSystem<engine::render::RenderSystem>(std::move(display.backend));
        renderer.setSurface(display.window->surface());
        engine::render::enableUiDrawing(renderer);
        buildBalancePlot(world, runs);
        // The picture is declared outside this block so it survives the world, which is torn down
        // here together with its renderer while the display is still open.
        picture = renderer.capture(world);
    }
    if (!picture) error = "the renderer gave no picture";
    return picture;
}

}  // namespace app
