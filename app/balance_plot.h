#pragma once
// The balance plot: the game time at which each level was reached against the level, one line
// per run with a legend, drawn with the engine's UI (images for axes, grid and lines, texts for
// labels) on an offscreen GL ES 3 surface. A level a run never reached, or reached without a
// recorded time, breaks that run's line; a run with nothing to plot leaves only its legend entry.
#include <optional>
#include <string>
#include <vector>

#include "app/balance_csv.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/image.h"
#include "engine/ui/rect.h"

namespace app {

// The plot is laid out on a 1920x1080 canvas (y up) and drawn at this size.
inline constexpr int kBalancePlotWidth = 1600, kBalancePlotHeight = 900;

// Where the runs' values land on the canvas.
class BalancePlotScale {
public:
    explicit BalancePlotScale(const std::vector<BalanceRun>& runs);

    // The plotting area in canvas units.
    static engine::ui::Rect area();
    engine::Vec2 at(double level, double seconds) const;

    int firstLevel() const { return firstLevel_; }
    int lastLevel() const { return lastLevel_; }
    int levelStep() const { return levelStep_; }
    double timeTop() const { return timeTop_; }  // seconds at the top of the area
    double timeStep() const { return timeStep_; }
    // Time labels are in minutes once a run takes ten minutes or more.
    bool minutes() const { return minutes_; }

private:
    int firstLevel_ = 1, lastLevel_ = 2, levelStep_ = 1;
    double timeTop_ = 60, timeStep_ = 10;
    bool minutes_ = false;
};

// The rectangles that draw a line `thickness` wide from a to b: one per unit step along the
// line's shorter extent, each the bounds of the line's piece in that step, so a steep or a flat
// line costs only a few.
std::vector<engine::ui::Rect> lineRects(engine::Vec2 a, engine::Vec2 b, float thickness);

// The colour of the i-th run's line.
engine::Color balanceRunColor(std::size_t run);

// Builds the plot's canvas in `world` (which needs no systems to be built into).
void buildBalancePlot(engine::World& world, const std::vector<BalanceRun>& runs);

// Opens an offscreen GL ES 3 surface and draws the plot on it. Nullopt, with `error` set, when no
// such surface can be opened (no Mesa) or it gives no picture.
std::optional<engine::render::Image> drawBalancePlot(const std::vector<BalanceRun>& runs,
                                                     std::string& error);

}  // namespace app
