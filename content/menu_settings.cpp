/*
 * Turns a JSON file of three optional page addresses into settings, or into nothing if the reader
 * noted a problem.
 */
#include "content/menu_settings.h"

#include "engine/data/json_reader.h"
#include "engine/platform/url_opener.h"

namespace content {

namespace {

// A missing field and an empty string both give "" without an error; an address that fails the
// check gives "" as well, but is reported.
std::string readAddress(const engine::data::JsonObject& root, std::string_view field) {
    std::string address = root.get<std::string>(field, "");
    if (!address.empty() && !engine::isWebAddress(address)) {
        root.error(field, "expected an http or https address, got \"" + address + "\"");
        return "";
    }
    return address;
}

}  // namespace

std::optional<MenuSettings> loadMenuSettings(const std::filesystem::path& file) {
    engine::data::JsonReader reader(file.string());
    reader.readFile(file);
    const engine::data::JsonObject root = reader.root();
    root.allowOnly({"privacyURL", "rateUsURL", "moreGamesURL"});
    MenuSettings settings;
    settings.privacyURL = readAddress(root, "privacyURL");
    settings.rateUsURL = readAddress(root, "rateUsURL");
    settings.moreGamesURL = readAddress(root, "moreGamesURL");
    // Asked last, so that one load reports the problems of all three fields.
    if (!reader.finish("menu settings")) return std::nullopt;
    return settings;
}

}  // namespace content
