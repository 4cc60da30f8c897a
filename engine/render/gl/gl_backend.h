#pragma once
// OpenGL ES 3.0 backend: a forward renderer with one directional light, ambient light and linear
// fog; blob shadows, 3D text and screen quads. Needs a current GLES 3 context on this thread for
// its whole life (the window's). This header includes no GL headers.
#include <memory>

#include "engine/render/render_system.h"

namespace engine::render::gl {

class GlBackend final : public RenderBackend {
public:
    // Compiles the shaders in the current context; null (with an error logged) when that fails.
    static std::unique_ptr<GlBackend> create();
    ~GlBackend() override;

    std::string_view name() const override { return "gl"; }
    void draw(const Frame& frame) override;
    std::optional<Image> readPixels() override;

    // Mesh buffer uploads so far: new storage made (a mesh's first upload, or a new size or
    // kind) and storage rewritten in place (a dirty mesh of the same size).
    struct UploadStats {
        int allocations = 0;
        int updates = 0;
    };
    UploadStats uploadStats() const;

    struct State;

private:
    explicit GlBackend(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine::render::gl
