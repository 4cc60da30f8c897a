#include "engine/render/gl/gl_backend.h"

#include <GLES3/gl3.h>

#include "engine/core/log.h"

namespace engine::render::gl {

struct GlBackend::State {};

std::unique_ptr<GlBackend> GlBackend::create() {
    log::error("GL renderer: not available yet");
    return nullptr;
}

GlBackend::GlBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}
GlBackend::~GlBackend() = default;
void GlBackend::draw(const Frame&) {}
std::optional<Image> GlBackend::readPixels() { return std::nullopt; }

}  // namespace engine::render::gl
