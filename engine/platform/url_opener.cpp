/*
 * Filters addresses before they reach the operating system and records those that pass. An address
 * goes through the syntax check, then into the record, then to the backend, or just to the log
 * when no backend is installed.
 */
#include "engine/platform/url_opener.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char given) {
               return std::tolower(static_cast<unsigned char>(given)) == expected;
           });
}

}  // namespace

bool isWebAddress(std::string_view url) {
    std::string_view rest;
    if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (startsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Compared as unsigned: where char is signed, the bytes of non-ASCII UTF-8 would be
        // negative and be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
}

bool UrlOpener::open(const std::string& url) {
    if (url.empty()) {
        log::warning("URL opener: no address is set; not opened");
        return false;
    }
    if (!isWebAddress(url)) {
        log::warning("URL opener: '" + url + "' is not an http or https address; not opened");
        return false;
    }
    // Recorded before the backend runs, so opened() also holds addresses the system then failed to
    // open.
    opened_.push_back(url);
    if (!backend_) {
        log::info("URL opener: " + url);
        return true;
    }
    if (!backend_(url)) {
        log::warning("URL opener: the system could not open " + url);
        return false;
    }
    return true;
}

UrlOpener& urlOpener(World& world) {
    return world.state<UrlOpener>();
}

}  // namespace engine
