#pragma once
// The render system: in the frame's render phase it gathers the scene into a Frame (main camera,
// mesh renderers, 3D texts, blob shadows, and whatever the added collectors contribute, such as
// the UI canvases), hands it to its backend and presents the result on the surface.
//
// Backends: NullBackend (headless: draws nothing, costs nothing) or gl::GlBackend.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/frame.h"
#include "engine/render/image.h"

namespace engine::render {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view name() const = 0;
    virtual void draw(const Frame& frame) = 0;
    // The picture the last draw produced, still unpresented; nullopt when the backend has none.
    virtual std::optional<Image> readPixels() = 0;
};

class NullBackend final : public RenderBackend {
public:
    std::string_view name() const override { return "null"; }
    void draw(const Frame&) override { ++frames_; }
    std::optional<Image> readPixels() override { return std::nullopt; }
    int frames() const { return frames_; }

private:
    int frames_ = 0;
};

// Where frames go: the window (or offscreen surface) that owns the GL context.
struct RenderSurface {
    std::function<Vec2()> size;     // drawable size in pixels, read every frame
    std::function<void()> present;  // shows the drawn frame (swaps buffers)
};

// Finds the ground under a point for blob shadows: true with the point and normal of a hit.
using GroundProbe = std::function<bool(Vec3 from, Vec3& point, Vec3& normal)>;

// The blob of a caster whose lowest point is `height` above the ground point: it shrinks to half
// its radius and fades out as the height reaches fadeHeight. nullopt once it has faded out.
std::optional<ShadowDraw> blobShadow(Vec3 point, Vec3 normal, float radius, float strength,
                                     float height, float fadeHeight);

class RenderSystem : public System {
public:
    using Collector = std::function<void(World&, Frame&)>;

    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);  // null: NullBackend
    ~RenderSystem() override;

    void render(World& world) override;
    SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(SystemPhase::Render), systemOrder::kRender};
    }

    // What a low-end device can afford: the 3D scene at a share of the screen's resolution
    // (0.25..1) and the blob shadows.
    struct Quality {
        float sceneResolution = 1;
        bool shadows = true;
    };
    Quality quality;

    RenderBackend& backend() { return *backend_; }
    Environment& environment() { return environment_; }

    void setSurface(RenderSurface surface) { surface_ = std::move(surface); }
    // Screen size used when there is no surface (headless runs, tests).
    void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    // The surface's current drawable size, or the size set above without a surface.
    Vec2 screenSize() const;

    // Adds drawing beyond the scene's own renderers, run after them every frame (UI canvases).
    void addCollector(Collector collector) { collectors_.push_back(std::move(collector)); }
    // Ground for blob shadows; without one the plane y = 0 below the object is used.
    void setGroundProbe(GroundProbe probe) { groundProbe_ = std::move(probe); }

    // Gathers the world's current state into a frame (no drawing).
    Frame collect(World& world);
    // Draws the world now and reads the picture back, without presenting it.
    std::optional<Image> capture(World& world);
    // capture() written to a PNG; false (with an error logged) without a picture or a file.
    bool screenshot(World& world, const std::filesystem::path& path);
    // Writes the next rendered frame to a PNG, before it is presented.
    void requestScreenshot(std::filesystem::path path);

    const Frame& lastFrame() const { return lastFrame_; }
    int framesRendered() const { return framesRendered_; }

private:
    std::unique_ptr<RenderBackend> backend_;
    Environment environment_;
    RenderSurface surface_;
    mutable Vec2 screenSize_{1920, 1080};
    std::vector<Collector> collectors_;
    GroundProbe groundProbe_;
    std::vector<std::filesystem::path> pendingScreenshots_;
    Frame lastFrame_;
    std::unordered_set<const Mesh*> reportedMeshes_;  // each broken mesh is reported once
    int framesRendered_ = 0;
};

}  // namespace engine::render
