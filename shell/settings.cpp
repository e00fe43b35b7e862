#include "shell/settings.h"

#include <set>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/atomic_write.h"
#include "shell/read_file.h"

namespace velinto {

namespace {

using nlohmann::json;

// Reads an optional field; false when the value has the wrong type.
template <class T>
bool read_field(const json& object, const char* key, std::optional<T>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return false;
  } else {
    if (!it->is_string()) return false;
  }
  out = it->template get<T>();
  return true;
}

}  // namespace

Settings parse_settings(std::string_view bytes) {
  // The parser's callback sees every key; a repeated key makes the file malformed
  // (the plain parser would silently keep the last one).
  std::vector<std::set<std::string>> keys_seen;
  bool duplicate = false;
  auto on_event = [&](int, json::parse_event_t event, json& value) {
    switch (event) {
      case json::parse_event_t::object_start:
        keys_seen.emplace_back();
        break;
      case json::parse_event_t::object_end:
        keys_seen.pop_back();
        break;
      case json::parse_event_t::key:
        if (!keys_seen.back().insert(value.get<std::string>()).second) duplicate = true;
        break;
      default:
        break;
    }
    return true;
  };

  json root;
  try {
    root = json::parse(bytes.begin(), bytes.end(), on_event);
  } catch (const json::exception&) {
    return {};
  }
  if (duplicate || !root.is_object()) return {};

  Settings s;
  bool ok = read_field(root, "server", s.server) && read_field(root, "closeToTray", s.close_to_tray) &&
            read_field(root, "trayHintShown", s.tray_hint_shown) &&
            read_field(root, "quickNoteShortcut", s.quick_note_shortcut) &&
            read_field(root, "notesDir", s.notes_dir) && read_field(root, "deviceId", s.device_id);
  return ok ? s : Settings{};
}

Settings read_settings_file(const std::filesystem::path& file) {
  auto bytes = read_file(file);
  return bytes ? parse_settings(*bytes) : Settings{};
}

std::string serialize_settings(const Settings& s) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (s.server) out["server"] = *s.server;
  if (s.close_to_tray) out["closeToTray"] = *s.close_to_tray;
  if (s.tray_hint_shown.value_or(false)) out["trayHintShown"] = true;
  if (s.quick_note_shortcut) out["quickNoteShortcut"] = *s.quick_note_shortcut;
  if (s.notes_dir) out["notesDir"] = *s.notes_dir;
  if (s.device_id) out["deviceId"] = *s.device_id;
  // Texts come from the page and from older files; never let a bad byte abort the save.
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

SettingsStore::SettingsStore(std::filesystem::path file, Settings initial)
    : file_(std::move(file)), settings_(std::move(initial)) {}

Settings SettingsStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

Result<bool> SettingsStore::update(const std::function<bool(Settings&)>& change) {
  std::lock_guard lock(mutex_);
  Settings copy = settings_;
  if (!change(copy)) return false;

  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return fail("Ayar klasörü açılamadı: " + os_error_text(ec.value()));
  // Through a temporary file and a rename: a save cut short must not leave a
  // half-written file, which would read back as "no settings at all".
  if (auto written = atomic_write(file_, serialize_settings(copy)); !written) {
    return fail("Ayar kaydedilemedi: " + written.error());
  }
  settings_ = std::move(copy);
  return true;
}

}  // namespace velinto
