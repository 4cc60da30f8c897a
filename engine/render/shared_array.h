#pragma once
// An array that copies share until one of them is written: meshes of one shape (a course's soft
// patches of one size) keep a single list of triangles and texture coordinates. Reading looks
// like a const std::vector; writing goes through edit(), which first takes a copy of its own
// when the storage is shared.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace engine::render {

template <class T>
class SharedArray {
public:
    SharedArray() = default;
    SharedArray(std::vector<T> values)  // NOLINT: implicit, so `mesh.indices = {...}` reads well
        : values_(std::make_shared<std::vector<T>>(std::move(values))), owned_(true) {}
    SharedArray(std::initializer_list<T> values) : SharedArray(std::vector<T>(values)) {}

    // Storage kept elsewhere too (a cache of shapes): shared as it is, never written in place.
    static SharedArray adopt(std::shared_ptr<const std::vector<T>> values) {
        SharedArray array;
        array.values_ = std::move(values);
        return array;
    }

    std::size_t size() const { return values_ ? values_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* data() const { return values_ ? values_->data() : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](std::size_t i) const { return (*values_)[i]; }
    const std::vector<T>& values() const {
        static const std::vector<T> none;
        return values_ ? *values_ : none;
    }

    // The values to change, this array's own: copied first when other arrays share them. A
    // reference kept across a copy of this array would write to both; take it again instead.
    std::vector<T>& edit() {
        if (!values_ || !owned_ || values_.use_count() > 1) {
            values_ = std::make_shared<std::vector<T>>(values());
            owned_ = true;
        }
        // Owned storage was made here as a non-const vector and nobody else holds it.
        return const_cast<std::vector<T>&>(*values_);
    }

    // The same storage, not just equal values.
    bool sharesStorageWith(const SharedArray& other) const {
        return values_ && values_ == other.values_;
    }
    friend bool operator==(const SharedArray& a, const SharedArray& b) {
        return a.values_ == b.values_ || a.values() == b.values();
    }

private:
    std::shared_ptr<const std::vector<T>> values_;
    bool owned_ = false;  // made by this array (or a copy of it), not adopted
};

}  // namespace engine::render
