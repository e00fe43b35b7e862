#include "shell/drive_override.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "shell/loopback_host.h"
#include "shell/url/url.h"

namespace velinto {

namespace {

constexpr std::array<std::string_view, 3> kRegistrationKeys{"googleClientId", "googleClientSecret",
                                                           "dropboxAppKey"};
constexpr std::array<std::string_view, 6> kHostKeys{"googleAccounts", "googleOAuth", "googleApi",
                                                   "dropboxWeb",     "dropboxApi",  "dropboxContent"};

bool is_visible_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7f; });
}

// Only the origin's own serialisation counts, so no user name, path, query, default port or
// other spelling of a host slips through.
bool is_loopback_origin(std::string_view text) {
  const auto address = url::parse(text);
  return address && address->scheme == "http" && is_loopback_host(*address) && address->port &&
         address->origin() == text;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::ranges::find(keys, key) != keys.end();
}

}  // namespace

std::optional<DriveOverride> parse_drive_override(std::string_view text) {
  nlohmann::ordered_json root;
  try {
    root = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (!root.is_object()) return std::nullopt;
  DriveOverride drive;
  for (const auto& [key, value] : root.items()) {
    if (!value.is_string()) return std::nullopt;
    const std::string& given = value.get_ref<const std::string&>();
    if (contains(kHostKeys, key)) {
      if (!is_loopback_origin(given)) return std::nullopt;
      if (std::ranges::find(drive.origins, given) == drive.origins.end()) drive.origins.push_back(given);
    } else if (!contains(kRegistrationKeys, key) || !is_visible_ascii(given)) {
      return std::nullopt;
    }
    drive.settings.emplace_back(key, given);
  }
  return drive;
}

std::string drive_override_script(const DriveOverride& drive) {
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  for (const auto& [key, value] : drive.settings) settings[key] = value;
  // Every text was checked to be visible ASCII, so the JSON text is also a plain script literal.
  return "(function () {\n"
         "  if (window.__kavrakBulut) return;\n"
         "  Object.defineProperty(window, '__kavrakBulut', { value: Object.freeze(" +
         settings.dump() +
         "), writable: false, configurable: false });\n"
         "})();";
}

}  // namespace velinto
