#pragma once
// The persistent key-value store the game sees: typed entries (32-bit int, float, string) with
// has-key and delete, like a phone's preferences store. Writes land in memory at once, and every
// read is served from memory; flush() and the end of every frame in which something was written
// hand the changes over to be saved (commit()). This base class keeps everything in memory only
// (tests); the SQLite store derives from it and saves each handoff on its own thread, so the
// game never waits for the disk.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

using StoreValue = std::variant<std::int32_t, float, std::string>;
// Entries changed since the last commit: a value, or nullopt for a deletion.
using StoreChanges = std::map<std::string, std::optional<StoreValue>, std::less<>>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    bool hasKey(std::string_view key) const;
    // A missing key, or an entry of another type, gives the fallback.
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;

    void setInt(std::string_view key, std::int32_t value) { set(key, value); }
    void setFloat(std::string_view key, float value) { set(key, value); }
    void setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }
    void deleteKey(std::string_view key);
    void deleteAll();

    // Hands every write so far over to be saved; returns without waiting for the disk.
    void flush();
    // The world calls this at the end of each frame: hands over what was written, if anything.
    void endFrame();
    // The end of a run: hands over what is pending and waits up to `limit` for everything to be
    // saved; true when nothing is left unsaved.
    bool finishSaving(std::chrono::milliseconds limit);

    // Changed entries that are not saved (yet): waiting to be written, or held back because
    // saving fails. A store that keeps nothing by design (this base class) reports 0.
    virtual std::size_t unsavedCount() const { return 0; }
    // Why changes are not being saved; empty while saving works.
    virtual std::string unsavedReason() const { return {}; }

    // Every entry, by key.
    std::map<std::string, StoreValue, std::less<>> entries() const {
        return {values_.begin(), values_.end()};
    }

    bool hasPendingWrites() const { return !pending_.empty(); }
    long writeCount() const { return writes_; }    // set/delete calls so far
    long flushCount() const { return flushes_; }   // explicit flush() calls so far
    long commitCount() const { return commits_; }  // handoffs that carried changes

protected:
    // Takes one batch of changes to save; the in-memory values already hold them.
    virtual void commit(StoreChanges /*changes*/) {}
    // Waits up to `limit` for every batch handed over to be saved; true when nothing is unsaved.
    virtual bool waitUntilSaved(std::chrono::milliseconds /*limit*/) { return unsavedCount() == 0; }
    // Replaces the in-memory values without recording changes (used when loading).
    void load(std::unordered_map<std::string, StoreValue> values) { values_ = std::move(values); }

private:
    void set(std::string_view key, StoreValue value);
    void commitPending();
    const StoreValue* find(std::string_view key) const;

    std::unordered_map<std::string, StoreValue> values_;
    StoreChanges pending_;
    long writes_ = 0;
    long flushes_ = 0;
    long commits_ = 0;
};

}  // namespace engine
