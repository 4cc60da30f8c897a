/*
 * Writes calls and events as numbered JSON lines, with registered secrets cut out. call() and
 * event() both go through write(), which builds each line under the mutex and sends it to the
 * file, or to memory when no path was given, and to a short recent history as well.
 */
#include "services/sim/records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace services::sim {

// Construct this on the main thread: the constructing thread is the one later labelled "main". The
// file is opened for appending, so existing lines stay.
Records::Records(std::filesystem::path file, std::function<double()> clock)
    : file_(std::move(file)), clock_(std::move(clock)), mainThread_(std::this_thread::get_id()) {
    if (file_.empty()) return;
    out_.open(file_, std::ios::app);
    fileOk_ = out_.is_open();
}

void Records::addSecret(std::string secret) {
    // Shorter texts are no key of any SDK, and cutting them out would maim ordinary words.
    if (secret.size() < kShortestSecret) return;
    std::lock_guard lock(mutex_);
    for (const std::string& known : secrets_)
        if (known == secret) return;
    secrets_.push_back(std::move(secret));
}

// The same identifier gives the same reference in each run, so lines can be matched without
// revealing it: "a" becomes unit-e40c292c.
std::string Records::unitRef(std::string_view adUnitId) {
    if (adUnitId.empty()) return {};
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : adUnitId) hash = (hash ^ c) * 16777619u;
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "unit-%08x", hash);
    return text.data();
}

void Records::call(std::string_view service, std::string_view name, Json fields) {
    write(service, "call", name, std::move(fields));
}

void Records::event(std::string_view service, std::string_view name, Json fields) {
    write(service, "event", name, std::move(fields));
}

std::vector<Json> Records::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void Records::write(std::string_view service, std::string_view type, std::string_view name,
                    Json fields) {
    // Read before the lock is taken, so the clock does not run under the mutex. Times are rounded
    // to milliseconds: 1.23456 becomes 1.235.
    const double t = clock_ ? clock_() : 0.0;
    // The line's own fields first, in reading order, then what the call or event carries.
    const std::vector<std::pair<std::string, Json>> head{
        {"seq", 0},
        {"t", std::round(t * 1000.0) / 1000.0},
        {"thread", std::this_thread::get_id() == mainThread_ ? "main" : "worker"},
        {"service", service},
        {"type", type},
        {"name", name}};
    std::lock_guard lock(mutex_);
    Json line = Json::object();
    std::string text = "{";
    // Adds a field to the stored object and to the text together, so the text keeps the order of
    // the calls. A carried "name" becomes "field.name", and invalid UTF-8 is replaced instead of
    // throwing.
    auto append = [&](std::string key, Json value) {
        if (line.contains(key)) key = "field." + key;  // a carried field never hides the head
        scrub(value);
        if (text.size() > 1) text += ',';
        text += Json(key).dump() + ":" + value.dump(-1, ' ', false, Json::error_handler_t::replace);
        line[key] = std::move(value);
    };
    // The number is assigned under the lock, so it follows the order of the lines.
    for (const auto& [key, value] : head) append(key, key == "seq" ? Json(++seq_) : value);
    if (fields.is_object())
        for (auto& [key, value] : fields.items()) append(key, std::move(value));
    text += "}\n";
    if (fileOk_) {
        out_ << text;
        out_.flush();
    }
    recent_.push_back(line);
    if (recent_.size() > kRecentKept) recent_.pop_front();
    // Full history is kept only when no path was given; otherwise lines() stays empty and recent()
    // is what remains in memory.
    if (file_.empty()) lines_.push_back(std::move(line));
}

std::vector<Json> Records::recent(std::size_t count) const {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(count, recent_.size());
    return {recent_.end() - static_cast<std::ptrdiff_t>(n), recent_.end()};
}

// Expects the mutex to be held, as it reads secrets_. It descends through arrays and objects to
// the strings inside.
void Records::scrub(Json& value) const {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        bool changed = false;
        for (const std::string& secret : secrets_)
            for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
                text.replace(at, secret.size(), "[redacted]");
                changed = true;
            }
        if (changed) value = text;
    } else if (value.is_structured()) {
        for (auto& element : value) scrub(element);
    }
}

}  // namespace services::sim
