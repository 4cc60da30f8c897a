/*
 * Serves reads from values_ while pending_ gathers the latest change per key for the next handoff.
 * Both maps are updated in the same call, so a read sees a write at once. Setting one key three
 * times between handoffs adds three to writes_ but sends one entry to commit().
 */
#include "engine/core/key_value_store.h"

#include <utility>

namespace engine {

const StoreValue* KeyValueStore::find(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? nullptr : &it->second;
}

bool KeyValueStore::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

std::int32_t KeyValueStore::getInt(std::string_view key, std::int32_t fallback) const {
    const StoreValue* v = find(key);
    // No conversion between types: a key written with setFloat gives the fallback here.
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const {
    const StoreValue* v = find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
    const StoreValue* v = find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(fallback);
}

void KeyValueStore::set(std::string_view key, StoreValue value) {
    values_[std::string(key)] = value;
    pending_[std::string(key)] = std::move(value);
    ++writes_;
}

void KeyValueStore::deleteKey(std::string_view key) {
    values_.erase(std::string(key));
    // The deletion replaces any pending value for the key and is recorded even when values_ lacks
    // it.
    pending_[std::string(key)] = std::nullopt;
    ++writes_;
}

void KeyValueStore::deleteAll() {
    for (const auto& [key, value] : values_) pending_[key] = std::nullopt;
    values_.clear();
    ++writes_;
}

void KeyValueStore::commitPending() {
    if (pending_.empty()) return;
    StoreChanges changes;
    // Empties pending_ before commit() runs, so the next batch starts from nothing.
    changes.swap(pending_);
    commit(std::move(changes));
    ++commits_;
}

void KeyValueStore::flush() {
    // Counts even when nothing is pending, unlike commits_.
    ++flushes_;
    commitPending();
}

void KeyValueStore::endFrame() {
    commitPending();
}

bool KeyValueStore::finishSaving(std::chrono::milliseconds limit) {
    commitPending();
    return waitUntilSaved(limit);
}

}  // namespace engine
