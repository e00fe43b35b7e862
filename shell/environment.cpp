#include "shell/environment.h"

#include <cstdlib>

#include "shell/server_address.h"

namespace velinto {

std::string_view trim_ascii(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

bool is_valid_device_id(std::string_view id) {
  if (id.empty() || id.size() > 16) return false;
  for (char c : id) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

OutsideConfig read_outside_config(const EnvLookup& getenv) {
  OutsideConfig config;
  if (auto value = getenv("KAVRAK_SERVER"); value && !trim_ascii(*value).empty()) {
    if (auto address = normalize_server_address(*value)) config.server = std::move(*address);
  }
  if (auto value = getenv("KAVRAK_KLASOR"); value && !trim_ascii(*value).empty()) {
    std::filesystem::path folder(*value);
    if (folder.is_absolute()) config.notes_folder = std::move(folder);
  }
  if (auto value = getenv("KAVRAK_CIHAZ"); value) {
    std::string_view id = trim_ascii(*value);
    if (is_valid_device_id(id)) config.device_id = std::string(id);
  }
  if (auto value = getenv("KAVRAK_ACILIS_IZI"); value && !trim_ascii(*value).empty()) {
    config.startup_trace = config.in_force();
  }
  if (auto value = getenv("KAVRAK_BULUT"); value && config.in_force()) {
    config.drive = parse_drive_override(*value);
  }
  return config;
}

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace velinto
