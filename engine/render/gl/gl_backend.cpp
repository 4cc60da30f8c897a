/*
 * Draws a Frame through OpenGL ES 3, using one program for lit meshes and one for textured quads.
 * create() builds the GL objects that State owns, and draw() then clears, draws opaque meshes,
 * shadows, blended meshes, texts and finally the screen quads, and readPixels() copies the result
 * back. Meshes and textures are uploaded on first use and cached by address, with version numbers
 * telling when to upload again. Shadows, texts and screen quads share one vertex list, which
 * flushSprites() draws and empties. The GL calls need the context to be current, the State
 * destructor's included.
 */
#include "engine/render/gl/gl_backend.h"

#include <GLES3/gl3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/log.h"

namespace engine::render::gl {
namespace {

// The #version line has to come first in the source, so the raw string opens directly on it.
// Locations 0, 1 and 2 match the attribute pointers set in buffers(). A uv of (1, 1) with scale
// (2, 2) and offset (0.5, 0) samples at (2.5, 2).
constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;  // scale in xy, offset in zw
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";

// Fog is mixed in after lighting, so it covers unlit surfaces too, and it leaves alpha alone. With
// a range of 40 to 160, a point 100 units away gets (100 - 40) / 120 = 0.5, half fog. The 1e-3
// floor avoids a division by zero when start and end are equal. The normal is normalised here
// because interpolation and the normal matrix both change its length.
constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    vec3 color = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        color = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    if (uFog) {
        float d = length(vWorld - uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
}
)";

// Textured, vertex-coloured triangles: 3D text, blob shadows, screen quads.
constexpr const char* kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// No lighting or fog reaches sprites. With the white texture bound, the product is simply the
// vertex colour.
constexpr const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The vertex layout that the attribute pointers in create() describe as 3, 2 and 4 floats; a field
// changed here needs its pointer changed there.
struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

// Returns 0 on failure, after logging the driver's message (cut to 1023 characters) and deleting
// the shader, so the caller has nothing to release.
GLuint compile(GLenum type, const char* source, const char* what) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log::error(std::string("GL renderer: the ") + what + " shader does not compile: " + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Both stages are compiled before either result is tested, so errors in both get logged in one
// run. Returns 0 on failure with everything it made deleted.
GLuint link(const char* vertex, const char* fragment, const char* what) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, what);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, what);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it when the program goes,
    // which also covers the failed link below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log::error(std::string("GL renderer: the ") + what + " shaders do not link: " + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void setColor(GLint location, Color c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}
// Drops alpha. The scale can push components above 1, as a light intensity of 2 does.
void setRgb(GLint location, Color c, float scale = 1) {
    glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}

// A soft round blob: white, alpha falling from the centre to the rim.
TextureRef makeBlobTexture() {
    constexpr int kSize = 64;
    // All bytes start at 255, so the loop only has to write each texel's alpha.
    std::vector<std::uint8_t> pixels(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Maps the texel's centre to -1..1 across the quad: x = 0 gives 0.5 / 64 * 2 - 1 =
            // -0.984, and x = 63 gives +0.984.
            const Vec2 p = (Vec2{x + 0.5f, y + 0.5f} / static_cast<float>(kSize)) * 2.0f - 1.0f;
            // The corners lie further than 1 from the centre; clamping makes them fully
            // transparent, which turns the square quad into a disc.
            const float r = glm::clamp(glm::length(p), 0.0f, 1.0f);
            // Falls smoothly to zero at the rim: r = 0.5 gives 0.75 * 0.75 = 0.5625, stored as
            // 143.
            const float a = (1 - r * r) * (1 - r * r);
            pixels[(y * kSize + x) * 4 + 3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
        }
    auto texture = Texture::fromPixels("blob shadow", kSize, kSize, std::move(pixels));
    texture->repeat = false;
    return texture;
}

}  // namespace

// Owns the GL objects and the caches that persist between frames. Its destructor calls GL, so it
// must run while the context is still current.
struct GlBackend::State {
    struct Program {
        GLuint id = 0;
        std::unordered_map<std::string, GLint> uniforms;
        // Looks a location up once and remembers it, which holds because a program is linked only
        // once, before its first lookup. A name the program lacks is cached as -1, and glUniform
        // calls ignore that location.
        GLint operator[](const std::string& name) {
            auto it = uniforms.find(name);
            if (it == uniforms.end())
                it = uniforms.emplace(name, glGetUniformLocation(id, name.c_str())).first;
            return it->second;
        }
    };
    struct MeshBuffers {
        std::weak_ptr<const Mesh> owner;  // a freed mesh never matches a new one at its address
        // version covers the whole upload, while indexVersion tracks the triangles alone so that
        // they can be left in place when only vertices move.
        std::uint64_t version = 0, indexVersion = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        // Counted in vertices and indices, not bytes; storage is updated in place only when the
        // new count is equal.
        std::size_t vertexCapacity = 0, indexCapacity = 0;
        GLenum usage = GL_STATIC_DRAW;  // of the buffers' storage
    };
    struct TextureObject {
        std::weak_ptr<const Texture> owner;
        std::uint64_t version = 0;
        GLuint id = 0;
    };

    Program lit, sprite;
    GLuint white = 0;  // 1x1 white, for untextured surfaces
    // Held here for the State's lifetime, so its cache slot does not expire between frames. It is
    // uploaded through texture() like any other.
    TextureRef blob = makeBlobTexture();
    // The raw pointers serve only as keys; a slot's owner decides whether it still belongs to the
    // object at that address.
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    std::unordered_map<const Texture*, TextureObject> textures;
    std::unordered_set<const Texture*> reportedTextures;  // broken ones, reported once
    GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
    std::size_t spriteVertexCapacity = 0, spriteQuadCapacity = 0;
    std::vector<SpriteVertex> spriteVertices;
    std::vector<float> interleaved;  // a mesh's upload, kept so re-uploads allocate nothing
    // Running totals of mesh buffer uploads; sprite batches and textures are not counted.
    UploadStats uploads;
    // The size of the last drawn frame, which readPixels() uses.
    int width = 0, height = 0;
    bool drawn = false;
    // The reduced-resolution scene target, made when first asked for and remade on a resize.
    GLuint sceneFramebuffer = 0, sceneColor = 0, sceneDepth = 0;
    // The size the target's storage was last made for; a different request makes it anew.
    int sceneWidth = 0, sceneHeight = 0;

    ~State();
    GLuint texture(const std::shared_ptr<const Texture>& texture);
    MeshBuffers* buffers(const MeshRef& mesh);
    void dropUnused();
    void drawMeshes(const Frame& frame, const std::vector<MeshDraw>& draws);
    void drawShadows(const Frame& frame);
    void drawTexts(const Frame& frame);
    void drawScreen(const Frame& frame);
    // Binds a framebuffer of the given size for the scene (made or remade as needed).
    bool bindSceneTarget(int sceneW, int sceneH);
    // Draws spriteVertices (four per quad) with one texture.
    void flushSprites(const Mat4& transform, GLuint textureId);
};

// GL ignores the name 0 in these delete calls, so a State that create() abandons halfway can be
// destroyed the same way as a complete one.
GlBackend::State::~State() {
    for (auto& [key, b] : meshes) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
        glDeleteBuffers(1, &b.ibo);
    }
    for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteBuffers(1, &spriteVbo);
    glDeleteBuffers(1, &spriteIbo);
    glDeleteProgram(lit.id);
    glDeleteProgram(sprite.id);
    glDeleteFramebuffers(1, &sceneFramebuffer);
    glDeleteRenderbuffers(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
}

// Leaves the scene framebuffer bound even when it returns false, so the caller has to bind the
// screen's again, as draw() does.
bool GlBackend::State::bindSceneTarget(int sceneW, int sceneH) {
    // Only the storage is replaced on a resize; the framebuffer and renderbuffer names are made
    // once and kept.
    if (sceneFramebuffer == 0 || sceneW != sceneWidth || sceneH != sceneHeight) {
        if (sceneFramebuffer == 0) {
            glGenFramebuffers(1, &sceneFramebuffer);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        // Renderbuffers suffice because the scene is only blitted to the screen, never sampled as
        // a texture.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneW, sceneH);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneW, sceneH);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth);
        sceneWidth = sceneW;
        sceneHeight = sceneH;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Returns a GL texture ready to bind, uploading it if it is new or its version has moved on. Null
// and invalid sources yield the white texture, so callers need no special case. An upload leaves
// the texture bound on the active unit, so callers bind the one they want afterwards.
GLuint GlBackend::State::texture(const std::shared_ptr<const Texture>& source) {
    if (!source) return white;
    if (!source->valid()) {
        // insert() reports true only the first time, which keeps a broken texture from logging on
        // each frame. Validity is tested on each call, so a texture that becomes valid later is
        // uploaded normally.
        if (reportedTextures.insert(source.get()).second)
            log::warning("Texture '" + source->name + "' has " +
                         std::to_string(source->pixelData().size()) + " bytes for " +
                         std::to_string(source->width) + "x" + std::to_string(source->height) +
                         " pixels; drawn plain white");
        return white;
    }
    // Creates an empty slot for an unknown texture; its empty owner then fails the test below and
    // the slot is set up.
    TextureObject& object = textures[source.get()];
    if (object.owner.lock() != source) {  // new, or a dead texture's slot reused
        if (object.id) glDeleteTextures(1, &object.id);
        object = {};
        object.owner = source;
    }
    if (object.id && object.version == source->version()) return object.id;
    if (!object.id) glGenTextures(1, &object.id);
    glBindTexture(GL_TEXTURE_2D, object.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<std::uint8_t>& pixels = source->pixelData();
    const std::uint8_t* rgba = pixels.data();
    std::vector<std::uint8_t> widened;  // a coverage texture as white texels with its alpha
    // Coverage holds one byte per pixel: 128 becomes (255, 255, 255, 128). The vertex or material
    // colour then tints it while the coverage shapes the alpha.
    if (source->coverage) {
        widened.assign(pixels.size() * 4, 255);
        for (std::size_t i = 0; i < pixels.size(); ++i) widened[i * 4 + 3] = pixels[i];
        rgba = widened.data();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->width, source->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    // Wrapping and filtering are set only along with an upload, so they follow the source's
    // version just as the pixels do.
    const GLint wrap = source->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (source->smooth) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    object.version = source->version();
    return object.id;
}

// Returns the mesh's buffers, brought up to date. The pointer stays good for the rest of the
// frame: adding to an unordered_map does not move its elements, and slots are erased only in
// dropUnused(), at the start of draw(). The vertex array is not bound on the early return, so the
// caller binds it.
GlBackend::State::MeshBuffers* GlBackend::State::buffers(const MeshRef& mesh) {
    MeshBuffers& b = meshes[mesh.get()];
    if (b.owner.lock() != mesh) {
        if (b.vao) {
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(1, &b.vbo);
            glDeleteBuffers(1, &b.ibo);
        }
        b = {};
        b.owner = mesh;
    }
    if (b.vao && b.version == mesh->version()) return &b;
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        // The vertex array must be bound first, since it records the index buffer binding and the
        // attribute pointers that follow. The pointers in turn capture whichever array buffer is
        // bound when they are set.
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        // 32 bytes per vertex: position at byte 0, normal at 12, uv at 24. The interleaving loop
        // below writes the same order.
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
    }
    // Interleave position, normal and uv; missing normals are computed, missing uvs are zero.
    const Mesh* source = mesh.get();
    // Declared outside the if because source may point at it until the end of the upload. The
    // caller's mesh is const and stays untouched, so versions are read from mesh below, not from
    // this copy.
    Mesh withNormals;
    if (source->normals.size() != source->vertices.size()) {
        withNormals = *source;
        withNormals.recalculateNormals();
        source = &withNormals;
    }
    std::vector<float>& data = interleaved;
    data.resize(source->vertices.size() * 8);
    float* out = data.data();
    for (std::size_t i = 0; i < source->vertices.size(); ++i, out += 8) {
        const Vec3& p = source->vertices[i];
        const Vec3& n = source->normals[i];
        // A uv list shorter than the vertices is allowed; the vertices beyond its end get (0, 0).
        const Vec2 uv = i < source->uvs.size() ? source->uvs[i] : Vec2{0};
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        out[3] = n.x, out[4] = n.y, out[5] = n.z;
        out[6] = uv.x, out[7] = uv.y;
    }
    // A mesh that is rewritten often keeps dynamic storage and is updated in place; its storage
    // is made anew only when its size or its kind changes.
    const GLenum usage = mesh->dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Compared before b.usage is overwritten. A fresh slot counts as static, but its zero
    // capacities still send it to glBufferData.
    const bool sameStorage = b.usage == usage;
    b.usage = usage;
    // Also selects this mesh's index buffer. Without it, the index uploads below would go to the
    // buffer of whatever vertex array was bound before.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    const auto vertexBytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
    if (sameStorage && b.vertexCapacity == source->vertices.size() && b.vertexCapacity > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, data.data());
        ++uploads.updates;
    } else {
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, data.data(), usage);
        ++uploads.allocations;
    }
    b.vertexCapacity = source->vertices.size();
    // Triangles go up only when they changed (a deforming patch keeps its own).
    const bool indicesCurrent = b.indexVersion == mesh->indexVersion() &&
                                b.indexCount == static_cast<GLsizei>(source->indices.size());
    // A changed usage forces the indices up too, as their storage has to be remade even if the
    // triangles are the same. On a fresh slot indexCount is 0, so a mesh with triangles uploads
    // them whatever its indexVersion is.
    if (!indicesCurrent || !sameStorage) {
        const auto indexBytes =
            static_cast<GLsizeiptr>(source->indices.size() * sizeof(std::uint32_t));
        if (sameStorage && b.indexCapacity == source->indices.size() && b.indexCapacity > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, source->indices.data());
            ++uploads.updates;
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, source->indices.data(), usage);
            ++uploads.allocations;
        }
        b.indexCapacity = source->indices.size();
        b.indexCount = static_cast<GLsizei>(source->indices.size());
        b.indexVersion = mesh->indexVersion();
    }
    b.version = mesh->version();
    return &b;
}

// Frees the GL objects of meshes and textures that no longer exist. The lookups only recycle a
// slot when a new object lands on the same address, so the others would otherwise pile up.
void GlBackend::State::dropUnused() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Serves both the opaque and the blended list; depth writes are left to the caller. Frame-wide
// uniforms are set once, then those of each draw. Each draw needs a mesh and a material, as both
// are dereferenced unchecked, but the texture may be null.
void GlBackend::State::drawMeshes(const Frame& frame, const std::vector<MeshDraw>& draws) {
    if (draws.empty()) return;
    glUseProgram(lit.id);
    const Mat4 viewProjection = frame.projection * frame.view;
    const Environment& env = frame.environment;
    glUniformMatrix4fv(lit["uViewProjection"], 1, GL_FALSE, glm::value_ptr(viewProjection));
    // A zero direction stays zero instead of becoming NaN, which makes the diffuse term 0 and
    // leaves ambient light alone.
    const Vec3 light = math::normalizedOrZero(env.lightDirection);
    glUniform3f(lit["uLightDirection"], light.x, light.y, light.z);
    setRgb(lit["uLightColor"], env.lightColor, env.lightIntensity);
    setRgb(lit["uAmbient"], env.ambient);
    glUniform3f(lit["uCameraPosition"], frame.cameraPosition.x, frame.cameraPosition.y,
                frame.cameraPosition.z);
    glUniform1i(lit["uFog"], env.fog ? 1 : 0);
    setRgb(lit["uFogColor"], env.fogColor);
    glUniform2f(lit["uFogRange"], env.fogStart, env.fogEnd);
    glUniform1i(lit["uTexture"], 0);
    // Unit 0 is selected before the loop because both the uploads in texture() and the binding
    // below act on the active unit.
    glActiveTexture(GL_TEXTURE0);
    for (const MeshDraw& draw : draws) {
        if (draw.mesh->indices.empty()) continue;
        MeshBuffers* b = buffers(draw.mesh);
        const Material& m = *draw.material;
        glUniformMatrix4fv(lit["uModel"], 1, GL_FALSE, glm::value_ptr(draw.model));
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: a scale
        // of (2, 1, 1) turns (1, 1, 0) into (0.5, 1, 0). A matrix flattened to almost no volume
        // has no usable inverse, so it falls back to the identity.
        const glm::mat3 linear{draw.model};
        const glm::mat3 normalMatrix = std::abs(glm::determinant(linear)) > 1e-12f
                                           ? glm::transpose(glm::inverse(linear))
                                           : glm::mat3{1};
        glUniformMatrix3fv(lit["uNormalMatrix"], 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(lit["uUvTransform"], m.textureScale.x, m.textureScale.y, m.textureOffset.x,
                    m.textureOffset.y);
        setColor(lit["uColor"], m.color);
        glUniform1i(lit["uLit"], m.lit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, texture(m.texture));
        glBindVertexArray(b->vao);
        glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

// Does nothing on an empty list, so callers may flush unconditionally. It switches the program and
// vertex array, which is why drawMeshes() selects its own each time.
void GlBackend::State::flushSprites(const Mat4& transform, GLuint textureId) {
    if (spriteVertices.empty()) return;
    const std::size_t quads = spriteVertices.size() / 4;
    // Bound before the index buffer may be refilled, since that binding belongs to the vertex
    // array.
    glBindVertexArray(spriteVao);
    // The index pattern never varies, so it is rebuilt only to cover more quads, at least
    // doubling: a capacity of 3 asked for 5 becomes 6. Quad 1 uses indices 4, 5, 6 and 4, 6, 7.
    if (quads > spriteQuadCapacity) {
        spriteQuadCapacity = std::max(quads, spriteQuadCapacity * 2);
        std::vector<std::uint32_t> indices;
        indices.reserve(spriteQuadCapacity * 6);
        for (std::uint32_t q = 0; q < spriteQuadCapacity; ++q)
            indices.insert(indices.end(),
                           {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    const auto bytes = static_cast<GLsizeiptr>(spriteVertices.size() * sizeof(SpriteVertex));
    // Orphan the buffer each batch so the driver need not wait for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, bytes, spriteVertices.data(), GL_STREAM_DRAW);
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite["uTransform"], 1, GL_FALSE, glm::value_ptr(transform));
    glUniform1i(sprite["uTexture"], 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    // The next caller appends to this list, so it must start empty; clearing keeps the memory for
    // reuse.
    spriteVertices.clear();
}

// All shadows share one texture and transform, so they go out as a single batch. They come after
// the opaque meshes, whose depth they are tested against.
void GlBackend::State::drawShadows(const Frame& frame) {
    if (frame.shadows.empty()) return;
    for (const ShadowDraw& s : frame.shadows) {
        const Vec3 n =
            math::normalizedOrZero(s.normal) == Vec3{0} ? Vec3{0, 1, 0} : glm::normalize(s.normal);
        // Picks an axis that is not close to parallel with n, as a cross product of parallel
        // vectors is zero and cannot be normalised.
        const Vec3 side = std::abs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
        const Vec3 t1 = glm::normalize(glm::cross(n, side)) * s.radius;
        // t1 already carries the radius, so the product is normalised before being scaled again.
        const Vec3 t2 = glm::normalize(glm::cross(n, t1)) * s.radius;
        // Lifted slightly off the ground; together with the polygon offset below, this keeps the
        // disc from flickering against the surface it lies on.
        const Vec3 c = s.center + n * 0.01f;
        const Color tint{0, 0, 0, glm::clamp(s.strength, 0.0f, 1.0f)};
        // The corners run so that the winding faces along n, which lets the quad pass back-face
        // culling when seen from that side.
        spriteVertices.push_back({c - t1 - t2, {0, 0}, tint});
        spriteVertices.push_back({c + t1 - t2, {1, 0}, tint});
        spriteVertices.push_back({c + t1 + t2, {1, 1}, tint});
        spriteVertices.push_back({c - t1 + t2, {0, 1}, tint});
    }
    // Shadows write no depth, so overlapping discs darken each other and do not hide what is drawn
    // later.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    flushSprites(frame.projection * frame.view, texture(blob));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void GlBackend::State::drawTexts(const Frame& frame) {
    if (frame.texts.empty()) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // readable from behind too, mirrored
    const Mat4 viewProjection = frame.projection * frame.view;
    // Each text has its own model matrix and so needs its own flush, which also keeps the list's
    // back-to-front order.
    for (const TextDraw& text : frame.texts) {
        for (const GlyphQuad& q : text.quads) {
            // The lower edge takes uvMax.y and the upper edge uvMin.y, the reverse of
            // drawScreen(), so v grows downwards over a glyph.
            spriteVertices.push_back({{q.min.x, q.min.y, 0}, {q.uvMin.x, q.uvMax.y}, text.color});
            spriteVertices.push_back({{q.max.x, q.min.y, 0}, {q.uvMax.x, q.uvMax.y}, text.color});
            spriteVertices.push_back({{q.max.x, q.max.y, 0}, {q.uvMax.x, q.uvMin.y}, text.color});
            spriteVertices.push_back({{q.min.x, q.max.y, 0}, {q.uvMin.x, q.uvMin.y}, text.color});
        }
        flushSprites(viewProjection * text.model, texture(text.font->atlas));
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Joins neighbouring quads with the same texture and never reorders them, because later quads must
// cover earlier ones. Textures A, A, B, A make three draws.
void GlBackend::State::drawScreen(const Frame& frame) {
    if (frame.screen.empty()) return;
    // Left off together with culling on return; draw() turns both on again for the next frame with
    // a camera.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const Mat4 pixels = glm::ortho(0.0f, frame.screenSize.x, 0.0f, frame.screenSize.y, -1.0f, 1.0f);
    GLuint batchTexture = 0;
    for (const ScreenQuad& q : frame.screen) {
        const GLuint id = texture(q.texture);
        // Flushes with the previous texture, since the waiting vertices belong to it. The first
        // quad finds the list empty and only sets the batch texture.
        if (id != batchTexture && !spriteVertices.empty()) flushSprites(pixels, batchTexture);
        batchTexture = id;
        spriteVertices.push_back({{q.min.x, q.min.y, 0}, {q.uvMin.x, q.uvMin.y}, q.color});
        spriteVertices.push_back({{q.max.x, q.min.y, 0}, {q.uvMax.x, q.uvMin.y}, q.color});
        spriteVertices.push_back({{q.max.x, q.max.y, 0}, {q.uvMax.x, q.uvMax.y}, q.color});
        spriteVertices.push_back({{q.min.x, q.max.y, 0}, {q.uvMin.x, q.uvMax.y}, q.color});
    }
    flushSprites(pixels, batchTexture);
}

// Returns null, after logging, if there is no current context, a shader fails or GL reports an
// error. What was made by then is released by the State's destructor.
std::unique_ptr<GlBackend> GlBackend::create() {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        log::error("GL renderer: no current OpenGL ES context");
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->lit.id = link(kLitVertex, kLitFragment, "lit surface");
    state->sprite.id = link(kSpriteVertex, kSpriteFragment, "sprite");
    if (!state->lit.id || !state->sprite.id) return nullptr;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &state->white);
    glBindTexture(GL_TEXTURE_2D, state->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; this texture has none and would count as
    // incomplete without the change.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &state->spriteVao);
    glGenBuffers(1, &state->spriteVbo);
    glGenBuffers(1, &state->spriteIbo);
    glBindVertexArray(state->spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, state->spriteVbo);
    // Recorded in the sprite vertex array, so flushSprites() gets the index buffer back by binding
    // that array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->spriteIbo);
    constexpr GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(SpriteVertex, color)));
    glBindVertexArray(0);

    // An error still pending from GL calls made before create() is caught here as well.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log::error("GL renderer: set-up failed with GL error " + std::to_string(error));
        return nullptr;
    }
    log::info(std::string("GL renderer: ") + reinterpret_cast<const char*>(version) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(state)));
}

GlBackend::GlBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, because the unique_ptr needs its full type to delete it.
GlBackend::~GlBackend() = default;

GlBackend::UploadStats GlBackend::uploadStats() const {
    return state_->uploads;
}

void GlBackend::draw(const Frame& frame) {
    State& s = *state_;
    s.dropUnused();
    // At least one pixel each way, so the viewport and the readback size are never empty.
    s.width = std::max(static_cast<int>(frame.screenSize.x), 1);
    s.height = std::max(static_cast<int>(frame.screenSize.y), 1);
    // A reduced scene is drawn into its own target, stretched onto the screen, and the UI drawn
    // over it at full resolution.
    GLint screenFramebuffer = 0;
    // The caller may have its own framebuffer bound, so the target is asked for and not assumed to
    // be 0.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFramebuffer);
    // The size is truncated: 1920x1080 at 0.5 gives 960x540. At 1 or above the scene is no smaller
    // than the screen and is drawn straight to it.
    const int sceneW = std::max(static_cast<int>(s.width * frame.sceneResolution), 1);
    const int sceneH = std::max(static_cast<int>(s.height * frame.sceneResolution), 1);
    const bool reduced = frame.hasCamera && (sceneW < s.width || sceneH < s.height) &&
                         s.bindSceneTarget(sceneW, sceneH);
    // Also puts the screen's framebuffer back when the scene target was tried but is not complete,
    // so the frame falls back to full resolution.
    if (!reduced) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
    glViewport(0, 0, reduced ? sceneW : s.width, reduced ? sceneH : s.height);
    // glClear skips the depth buffer while depth writes are off, so they must be on first.
    glDepthMask(GL_TRUE);
    // Alpha is cleared to 1 whatever the background holds, and the blending below preserves it: a
    // source alpha of 0.25 gives 0.25 + 1 * 0.75 = 1.
    glClearColor(frame.background.r, frame.background.g, frame.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Colour blends over the scene; the frame's alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (frame.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The view flips z to reach GL's eye space, so triangles that wind outward in the game's
        // left-handed frame appear clockwise on screen.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        s.drawMeshes(frame, frame.opaque);
        s.drawShadows(frame);
        // Blended surfaces are still tested against the opaque depth but write none, so one does
        // not cut out another behind it.
        glDepthMask(GL_FALSE);
        s.drawMeshes(frame, frame.transparent);
        glDepthMask(GL_TRUE);
        s.drawTexts(frame);
    }
    if (reduced) {
        // Only colour is copied; the screen quads are drawn without a depth test and do not need
        // the scene's depth.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        // Restores the read binding too, so that readPixels() reads the finished screen and not
        // the reduced scene.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFramebuffer));
        glViewport(0, 0, s.width, s.height);
    }
    s.drawScreen(frame);
    // Keeps later index buffer bindings made elsewhere from being recorded in one of this
    // backend's vertex arrays.
    glBindVertexArray(0);
    s.drawn = true;
}

// Returns nothing until a frame has been drawn. It reads the framebuffer bound for reading, which
// draw() leaves as the screen's, at the last frame's size.
std::optional<Image> GlBackend::readPixels() {
    State& s = *state_;
    if (!s.drawn) return std::nullopt;
    Image image;
    image.width = s.width;
    image.height = s.height;
    image.pixels.resize(static_cast<std::size_t>(s.width) * s.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL's rows run bottom-up; images run top-down.
    const std::size_t row = static_cast<std::size_t>(s.width) * 4;
    // Swaps rows from both ends towards the middle: with 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 stays.
    for (int y = 0; y < s.height / 2; ++y)
        std::swap_ranges(
            image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
            image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
            image.pixels.begin() + static_cast<std::ptrdiff_t>((s.height - 1 - y) * row));
    return image;
}

}  // namespace engine::render::gl
