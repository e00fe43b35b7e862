// The user's settings, kept in "ayarlar.json" in the application data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto {

// Every field is optional: absent means "use the default" (see each reader).
// The file form keeps this order of keys.
struct Settings {
  std::optional<std::string> server;              // "server": custom notes server origin
  std::optional<bool> close_to_tray;              // "closeToTray" (absent = true)
  std::optional<bool> tray_hint_shown;            // "trayHintShown" (written only when true)
  std::optional<std::string> quick_note_shortcut; // "quickNoteShortcut" (absent = "Ctrl+Alt+N")
  std::optional<std::string> notes_dir;           // "notesDir" (used only when absolute)
  std::optional<std::string> device_id;           // "deviceId" (used only when well-formed)

  bool operator==(const Settings&) const = default;
};

// Parses the file's bytes. A file that is not UTF-8 JSON, is not an object, repeats a key
// or holds a known key with a value of the wrong type counts as malformed and yields a
// record with every field absent. Unknown keys are ignored; null counts as absent.
[[nodiscard]] Settings parse_settings(std::string_view bytes);

// Reads and parses the file; a missing or unreadable file yields an empty record.
[[nodiscard]] Settings read_settings_file(const std::filesystem::path& file);

// The file form: JSON indented by two spaces, keys in the record's order, absent fields
// left out, "trayHintShown" only when true.
[[nodiscard]] std::string serialize_settings(const Settings& settings);

// The settings record shared by every command, behind its lock.
class SettingsStore {
 public:
  SettingsStore(std::filesystem::path file, Settings initial);

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // A copy of the record, taken under the lock.
  [[nodiscard]] Settings snapshot() const;

  // The settings save. Under the lock, `change` edits a copy of the record and answers
  // whether it should be saved. When it does, the folder is created, the copy is written
  // to the file, and only then does the copy become the record; the lock is held
  // throughout, so a failed save leaves file and memory as they were.
  // Answers whether a save happened, or "Ayar klasörü açılamadı: …" /
  // "Ayar kaydedilemedi: …".
  [[nodiscard]] Result<bool> update(const std::function<bool(Settings&)>& change);

 private:
  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  Settings settings_;  // guarded by mutex_
};

}  // namespace velinto
