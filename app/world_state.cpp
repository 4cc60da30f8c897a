/*
 * Folds the world into one 64-bit number by feeding a single running hash in three passes:
 * transforms, then rigidbodies, then store entries. Because the passes share that hash, their
 * order and the order within each are part of the result. Inactive objects count too.
 */
#include "app/world_state.h"

#include <cstring>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"

namespace app {
namespace {

// 64-bit FNV-1a: byte-wise, so floats are hashed by their bits.
class Fnv1a {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
    }
    // Hashes the whole object representation, padding included, so pass only types without
    // padding.
    template <class T>
    requires std::is_trivially_copyable_v<T>
    void value(const T& v) { bytes(&v, sizeof v); }
    // The length goes first to keep string boundaries: "ab", "c" feeds 2ab1c, but "a", "bc" feeds
    // 1a2bc.
    void text(std::string_view s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
    void floats(const float* f, int count) {
        for (int i = 0; i < count; ++i) value(f[i]);
    }
    std::uint64_t result() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t worldStateHash(const engine::World& world) {
    Fnv1a hash;
    for (const engine::Transform* t : world.findObjectsOfType<engine::Transform>(true)) {
        const engine::Vec3 p = t->position();
        const engine::Quat q = t->rotation();
        hash.floats(&p.x, 3);
        // Copied by name, which fixes the order x, y, z, w whatever the layout of Quat.
        const float rotation[4] = {q.x, q.y, q.z, q.w};
        hash.floats(rotation, 4);
    }
    for (const auto* body : world.findObjectsOfType<engine::physics::Rigidbody>(true)) {
        const engine::Vec3 v = body->velocity(), w = body->angularVelocity();
        hash.floats(&v.x, 3);
        hash.floats(&w.x, 3);
    }
    for (const auto& [key, entry] : world.store().entries()) {
        hash.text(key);
        // The alternative's index separates values of different types whose bytes agree, as 0 and
        // 0.0f do.
        hash.value(entry.index());
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    hash.text(v);
                else
                    hash.value(v);
            },
            entry);
    }
    return hash.result();
}

}  // namespace app
