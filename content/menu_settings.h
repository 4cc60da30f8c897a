#pragma once
// The main menu's per-build settings (content/menu.json): the addresses of the privacy-policy
// page, the rating page and the more-games page. Each is empty (no page) or an http or https
// address; the file is checked when it is read, and the URL opener checks again before it opens.
#include <filesystem>
#include <optional>
#include <string>

namespace content {

struct MenuSettings {
    std::string privacyURL;
    std::string rateUsURL;
    std::string moreGamesURL;
};

// Logs every problem naming the file and the field; nothing when there was one.
std::optional<MenuSettings> loadMenuSettings(const std::filesystem::path& file);

}  // namespace content
