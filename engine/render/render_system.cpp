/*
 * Turns the world's current state into a Frame and passes it to the backend. collect() gathers
 * meshes, shadows and texts, sorts what is drawn by distance, then lets the added collectors
 * append. render() wraps this with queued screenshots, presenting and keeping the last frame,
 * while capture() draws and reads back without presenting. In both, pixels are read after the
 * draw, and render() presents only once they are read.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"

namespace engine::render {
namespace {

// World-space axis-aligned bounds of a local box under a transform.
void worldBounds(const Mat4& model, Vec3 localMin, Vec3 localMax, Vec3& outMin, Vec3& outMax) {
    // Starts inside out, so the first corner replaces both bounds.
    outMin = Vec3{math::kInfinity};
    outMax = Vec3{-math::kInfinity};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner pick min or max per axis: corner 5 (binary 101) takes max x,
        // min y and max z. All eight are needed because a rotation can make any of them the
        // extreme.
        const Vec3 local{corner & 1 ? localMax.x : localMin.x, corner & 2 ? localMax.y : localMin.y,
                         corner & 4 ? localMax.z : localMin.z};
        const Vec3 world{model * Vec4{local, 1}};
        outMin = glm::min(outMin, world);
        outMax = glm::max(outMax, world);
    }
}

// The default probe: a start below y = 0 has no ground under it, so nothing there casts a shadow.
bool groundPlaneBelow(Vec3 from, Vec3& point, Vec3& normal) {
    if (from.y < 0) return false;
    point = {from.x, 0, from.z};
    normal = {0, 1, 0};
    return true;
}

constexpr float kMeshShadowStrength = 0.55f;

const MaterialRef& fallbackMaterial() {
    // Built on first use and then shared by all renderers without a material.
    static const MaterialRef material = Material::make({0.8f, 0.8f, 0.8f, 1});
    return material;
}

}  // namespace

std::optional<ShadowDraw> blobShadow(Vec3 point, Vec3 normal, float radius, float strength,
                                     float height, float fadeHeight) {
    if (radius <= 0 || strength <= 0) return std::nullopt;
    // The share of the fade already climbed, 0 on the ground and 1 when gone. A negative height
    // counts as 0, and a fadeHeight of 0 or less gives no shadow. With radius 2, strength 0.55,
    // height 1 and fadeHeight 4, rise is 0.25, so the blob gets radius 1.75 and strength 0.4125.
    const float rise =
        fadeHeight > 0 ? std::clamp(std::max(height, 0.0f) / fadeHeight, 0.0f, 1.0f) : 1.0f;
    if (rise >= 1) return std::nullopt;
    return ShadowDraw{point, normal, radius * (1 - 0.5f * rise), strength * (1 - rise)};
}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullBackend>()) {}

RenderSystem::~RenderSystem() = default;

Vec2 RenderSystem::screenSize() const {
    if (surface_.size) {
        const Vec2 size = surface_.size();
        if (size.x > 0 && size.y > 0) screenSize_ = size;  // a minimised window keeps the last
    }
    return screenSize_;
}

Frame RenderSystem::collect(World& world) {
    Frame frame;
    frame.screenSize = screenSize();
    frame.environment = environment_;
    // quality is a public field that may hold any number, so the range is enforced here.
    frame.sceneResolution = std::clamp(quality.sceneResolution, 0.25f, 1.0f);

    Camera* camera = Camera::main(world);
    if (camera) {
        frame.hasCamera = true;
        frame.view = camera->viewMatrix();
        frame.projection = camera->projectionMatrix(
            frame.screenSize.y > 0 ? frame.screenSize.x / frame.screenSize.y : 1.0f);
        frame.cameraPosition = camera->transform().position();
        frame.background = camera->background;
    }
    const Vec3 eye = frame.cameraPosition;
    // The conditional yields a temporary, a copy of the set probe or the default, and the
    // reference keeps it alive until collect() returns.
    const GroundProbe& probe = groundProbe_ ? groundProbe_ : GroundProbe{groundPlaneBelow};

    const long frameCount = world.time().frameCount;
    // Gathering counts as drawing, so capture() also updates this record and the renderers' marks.
    drawnFrames(world).latest = frameCount;
    // Without a camera nothing is culled (the backend draws a fallback view).
    const std::optional<Frustum> view =
        camera ? std::optional<Frustum>(Frustum(frame.projection * frame.view)) : std::nullopt;
    for (MeshRenderer* renderer : world.enabledComponents<MeshRenderer>()) {
        if (!renderer->mesh) continue;
        const Mesh& mesh = *renderer->mesh;
        if (!mesh.valid()) {
            if (reportedMeshes_.insert(&mesh).second)
                log::warning("Mesh '" + mesh.name + "' of '" + renderer->gameObject().name() +
                             "' has indices out of range or mismatched arrays; not drawn");
            continue;
        }
        const Mat4 model = renderer->transform().localToWorld();
        Vec3 lo, hi;
        worldBounds(model, mesh.boundsMin(), mesh.boundsMax(), lo, hi);

        if (quality.shadows && renderer->castShadow && !mesh.vertices.empty()) {
            const Vec3 centre = (lo + hi) * 0.5f;
            Vec3 point, normal;
            // Starting 0.05 above the lowest point keeps the default plane below the start for a
            // mesh that rests on it or has sunk in slightly.
            if (probe(Vec3{centre.x, lo.y + 0.05f, centre.z}, point, normal)) {
                // Wider than the mesh, so a resting crate shows a soft rim round its base.
                const float radius = std::max(hi.x - lo.x, hi.z - lo.z) * 0.75f;
                // Bigger meshes keep their shadow to a greater height: one 2 units wide has radius
                // 1.5 and fades out at 7. At 3.5 it is half faded, with radius 1.125 and strength
                // 0.275.
                if (auto shadow = blobShadow(point, normal, radius, kMeshShadowStrength,
                                             lo.y - point.y, radius * 4 + 1))
                    frame.shadows.push_back(*shadow);
            }
        }
        // Out of the picture: not drawn (its shadow above may still fall into view).
        if (view && !view->mayContain(lo, hi)) continue;
        // Marked only after culling, so a renderer whose shadow alone was gathered does not count
        // as visible.
        renderer->markDrawn(frameCount);
        MeshDraw draw;
        draw.mesh = renderer->mesh;
        draw.material = renderer->material ? renderer->material : fallbackMaterial();
        draw.model = model;
        // Measured to the centre of the bounds, as a mesh's pivot may lie far from its visible
        // shape.
        draw.distance = glm::length((lo + hi) * 0.5f - eye);
        (draw.material->transparent() ? frame.transparent : frame.opaque)
            .push_back(std::move(draw));
    }

    for (BlobShadow* caster : world.enabledComponents<BlobShadow>()) {
        if (!quality.shadows) break;
        // Here the object's position itself serves as the lowest point; no mesh is consulted.
        const Vec3 feet = caster->transform().position();
        Vec3 point, normal;
        if (!probe(feet + Vec3{0, 0.05f, 0}, point, normal)) continue;
        if (auto shadow = blobShadow(point, normal, caster->radius, caster->strength,
                                     feet.y - point.y, caster->fadeHeight))
            frame.shadows.push_back(*shadow);
    }

    for (TextMesh* text : world.enabledComponents<TextMesh>()) {
        if (text->text.empty() || text->color.a <= 0) continue;
        TextDraw draw;
        draw.font = text->font ? text->font : defaultFont();
        draw.quads = draw.font->layout(text->text, text->alignment);
        if (draw.quads.empty()) continue;
        const Transform& t = text->transform();
        const Vec3 position = t.position();
        // A billboard turns along the line from the eye to its own position, not along the
        // camera's view direction. Without a camera it keeps its own rotation.
        const Quat rotation =
            text->billboard && camera ? math::lookRotation(position - eye) : t.rotation();
        // Applied right to left: scale, rotate, then move, so the text turns and grows about its
        // own origin.
        draw.model = glm::translate(Mat4{1}, position) * glm::mat4_cast(rotation) *
                     glm::scale(Mat4{1}, t.lossyScale() * text->lineHeight());
        draw.color = text->color;
        draw.distance = glm::length(position - eye);
        frame.texts.push_back(std::move(draw));
    }

    // Opaque meshes go near to far, so a depth test can reject what they hide; transparent ones
    // and texts go far to near, so nearer ones blend over those behind. The stable sort keeps
    // equal distances in gathering order.
    std::stable_sort(frame.opaque.begin(), frame.opaque.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
    std::stable_sort(frame.transparent.begin(), frame.transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
    std::stable_sort(frame.texts.begin(), frame.texts.end(),
                     [](const TextDraw& a, const TextDraw& b) { return a.distance > b.distance; });

    // Run after the sorts, so whatever collectors append stays in the order they added it.
    for (const Collector& collector : collectors_) collector(world, frame);
    return frame;
}

void RenderSystem::render(World& world) {
    ++framesRendered_;
    // The null backend would throw the frame away: skip gathering it (headless runs).
    if (dynamic_cast<NullBackend*>(backend_.get())) {
        // Still called so that the null backend counts its frames. lastFrame_ is never filled on
        // this path, and nothing is presented.
        backend_->draw(lastFrame_);
        if (!pendingScreenshots_.empty()) {
            for (const auto& path : pendingScreenshots_)
                log::error("Screenshot '" + path.string() +
                           "': the null renderer draws no picture");
            pendingScreenshots_.clear();
        }
        return;
    }
    Frame frame = collect(world);
    backend_->draw(frame);
    if (!pendingScreenshots_.empty()) {
        // Read once for all queued paths, and before present(), since a buffer swap may leave the
        // drawn pixels undefined.
        const std::optional<Image> picture = backend_->readPixels();
        for (const auto& path : pendingScreenshots_) {
            if (picture)
                writePng(path, *picture);
            else
                log::error("Screenshot '" + path.string() + "': the renderer gave no picture");
        }
        // Emptied on failure too, so a request is tried for one frame only.
        pendingScreenshots_.clear();
    }
    if (surface_.present) surface_.present();
    // Comes last because the move empties the local frame.
    lastFrame_ = std::move(frame);
}

// Leaves lastFrame_, the frame count and queued screenshots alone, but collectors run as in a
// normal frame.
std::optional<Image> RenderSystem::capture(World& world) {
    backend_->draw(collect(world));
    return backend_->readPixels();
}

bool RenderSystem::screenshot(World& world, const std::filesystem::path& path) {
    const std::optional<Image> picture = capture(world);
    if (!picture) {
        log::error("Screenshot '" + path.string() + "': the " + std::string(backend_->name()) +
                   " renderer draws no picture");
        return false;
    }
    return writePng(path, *picture);
}

void RenderSystem::requestScreenshot(std::filesystem::path path) {
    pendingScreenshots_.push_back(std::move(path));
}

}  // namespace engine::render
