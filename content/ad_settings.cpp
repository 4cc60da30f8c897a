/*
 * Turns a JSON settings document into an AdSettings, checking the form of each key, unit
 * identifier and test device on the way. loadAdSettings takes the text from a file and
 * parseAdSettings takes it from memory; both feed one JsonReader and then hand it to readSettings.
 * Problems gather in that reader while the fields are read, and its finish call at the end decides
 * between a complete AdSettings and nullopt. The messages written here describe a bad value by its
 * expected shape, JSON type or length instead of quoting it.
 */
#include "content/ad_settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "engine/data/json_reader.h"

namespace content {
namespace {

using engine::data::JsonObject;
using engine::data::JsonReader;

// True for an empty text, so callers check the length as well. The lambda takes unsigned char
// because the cctype functions are undefined for negative values, which a plain char above 127 can
// be.
bool allOf(const std::string& text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}
int isLowerHex(int c) {
    return std::isdigit(c) || (c >= 'a' && c <= 'f');
}
int isKeyCharacter(int c) {
    return std::isalnum(c) || c == '_';
}

// A text field of the given shape. The message names the shape, never the value: these are keys.
std::string readSecret(const JsonObject& object, std::string_view field,
                       bool (*shapeOk)(const std::string&), std::string_view shape) {
    const engine::data::Json* value = object.raw(field);
    if (!value) {
        // When the enclosing object is absent, readSettings has already dealt with that, so its
        // fields are not reported one by one.
        if (object) object.error(field, "missing; expected " + std::string(shape));
        return {};
    }
    if (!value->is_string()) {
        object.error(field, "expected a text of " + std::string(shape) + ", got a " +
                                std::string(value->type_name()) + " (value not shown)");
        return {};
    }
    std::string text = value->get<std::string>();
    // The length is enough to spot a cut-off paste: 15 characters where 16 are expected, for
    // example.
    if (!shapeOk(text)) {
        object.error(field, "expected " + std::string(shape) + ", got a text of " +
                                std::to_string(text.size()) + " characters (value not shown)");
        return {};
    }
    return text;
}

constexpr std::string_view kHexShape = "16 lower-case hexadecimal digits";
constexpr std::string_view kNetworkShape =
    "\"ca-app-pub-\", 16 digits, a slash and 10 digits (38 characters)";

// Parses the document. A malformed text is reported by its position alone: the parser's own
// message quotes the text it stopped at, which may be part of a key.
void readText(JsonReader& reader, std::string_view text) {
    const engine::data::ParsedJson parsed = engine::data::parseJson(text);
    if (!parsed.document) {
        const std::string where = parsed.problem.substr(0, parsed.problem.find(": "));
        reader.error("", "not valid JSON (" + where + "; the text there is not shown)");
        return;
    }
    // The parse above serves only as a check. The reader gets the text once that has succeeded, so
    // its own message for malformed JSON, which could quote a key, does not come up.
    reader.read(text);
}

void readDocument(JsonReader& reader, const std::filesystem::path& file) {
    std::error_code ec;
    std::ifstream in;
    // The regular-file test keeps out directories, which some platforms let a stream open. With
    // the error code it does not throw for a missing path; the stream just stays closed.
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        reader.readFile(file);  // says why it cannot be read
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readText(reader, text);
}

// Declared early because the two public loaders call it before its definition further down.
std::optional<AdSettings> readSettings(JsonReader& reader);

}  // namespace

bool isMediationSdkKey(const std::string& text) {
    return text.size() == 86 && allOf(text, isKeyCharacter);
}

bool isHexUnitId(const std::string& text) {
    return text.size() == 16 && allOf(text, isLowerHex);
}

bool isNetworkUnitId(const std::string& text) {
    constexpr std::string_view kPrefix = "ca-app-pub-";
    // The length comes first, since it makes the fixed index valid: 11 prefix characters and 16
    // digits put the slash at index 27, and 10 more digits fill 28 to 37, 38 in all.
    if (text.size() != 38 || text.compare(0, kPrefix.size(), kPrefix) != 0 || text[27] != '/')
        return false;
    auto digits = [&](std::size_t from, std::size_t to) {
        return std::all_of(text.begin() + static_cast<long>(from),
                           text.begin() + static_cast<long>(to),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    return digits(kPrefix.size(), 27) && digits(28, 38);
}

bool isAdvertisingId(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 put the dashes at 8, 13, 18 and 23. Unlike the unit
        // identifiers, upper-case digits pass here.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::vector<std::string> AdSettings::secrets() const {
    std::vector<std::string> out{
        mediationSdkKey, bannerUnitId,      bannerUnitId2, interstitialUnitId,
        rewardedUnitId,  attributionAppKey, appOpenUnitId, networkInterstitialUnitId,
        mrecUnitId};
    out.insert(out.end(), testDevices.begin(), testDevices.end());
    // Unset fields are dropped: an empty string occurs in every text, so it is useless as
    // something to redact.
    std::erase(out, std::string{});
    return out;
}

std::optional<AdSettings> loadAdSettings(const std::filesystem::path& file) {
    JsonReader reader(file.string());
    readDocument(reader, file);
    return readSettings(reader);
}

std::optional<AdSettings> parseAdSettings(std::string_view text, const std::string& sourceName) {
    JsonReader reader(sourceName);
    readText(reader, text);
    return readSettings(reader);
}

namespace {

// Reading goes on after a problem, so one run reports as many as it can. Fields that failed stay
// empty in the meantime.
std::optional<AdSettings> readSettings(JsonReader& reader) {
    const JsonObject root = reader.root();
    root.allowOnly({"mediation", "attribution", "adNetwork"});
    AdSettings settings;

    const JsonObject mediation = root.object("mediation");
    // Only reported when the root itself was read; otherwise the failed document would bring a
    // string of follow-up messages.
    if (root && !mediation) root.error("mediation", "missing");
    mediation.allowOnly({"sdkKey", "bannerUnitId", "bannerUnitId2", "interstitialUnitId",
                         "rewardedUnitId", "testMode", "testDevices"});
    settings.mediationSdkKey =
        readSecret(mediation, "sdkKey", isMediationSdkKey, "86 letters, digits or underscores");
    settings.bannerUnitId = readSecret(mediation, "bannerUnitId", isHexUnitId, kHexShape);
    settings.bannerUnitId2 = readSecret(mediation, "bannerUnitId2", isHexUnitId, kHexShape);
    settings.interstitialUnitId =
        readSecret(mediation, "interstitialUnitId", isHexUnitId, kHexShape);
    settings.rewardedUnitId = readSecret(mediation, "rewardedUnitId", isHexUnitId, kHexShape);
    settings.testMode = mediation.get("testMode", false);
    // Optional, like testMode: without the field the list stays empty and nothing is reported.
    if (const engine::data::Json* devices = mediation.raw("testDevices")) {
        if (!devices->is_array()) {
            mediation.error("testDevices", "expected an array of advertising identifiers");
        } else {
            for (std::size_t i = 0; i < devices->size(); ++i) {
                const engine::data::Json& entry = (*devices)[i];
                if (entry.is_string() && isAdvertisingId(entry.get<std::string>())) {
                    settings.testDevices.push_back(entry.get<std::string>());
                } else {
                    // The index counts from 0, so a bad second entry is named testDevices[1]. The
                    // loop carries on to check the rest.
                    mediation.error("testDevices[" + std::to_string(i) + "]",
                                    "expected an advertising identifier (8-4-4-4-12 hexadecimal "
                                    "digits; value not shown)");
                }
            }
        }
    }

    const JsonObject attribution = root.object("attribution");
    if (root && !attribution) root.error("attribution", "missing");
    attribution.allowOnly({"appKey"});
    settings.attributionAppKey = readSecret(attribution, "appKey", isHexUnitId, kHexShape);

    const JsonObject network = root.object("adNetwork");
    if (root && !network) root.error("adNetwork", "missing");
    network.allowOnly({"appOpenUnitId", "interstitialUnitId", "mrecUnitId"});
    settings.appOpenUnitId = readSecret(network, "appOpenUnitId", isNetworkUnitId, kNetworkShape);
    // Shares its JSON name with the mediation field but has the other network's shape, hence the
    // separate member.
    settings.networkInterstitialUnitId =
        readSecret(network, "interstitialUnitId", isNetworkUnitId, kNetworkShape);
    settings.mrecUnitId = readSecret(network, "mrecUnitId", isNetworkUnitId, kNetworkShape);

    // The partly filled settings must not get past this point when a problem was found.
    if (!reader.finish("advertising settings")) return std::nullopt;
    return settings;
}

}  // namespace
}  // namespace content
