// A Shell record for command tests, on a temporary settings file.
#pragma once

#include <memory>

#include "shell/server_address.h"
#include "shell/state.h"
#include "shell/testing/temp_folder.h"

namespace velinto::testing {

// The test overrides these fields; local_mode is true unless the test sets it.
struct ShellOptions {
  bool local_mode = true;
  OutsideConfig outside;
  Settings settings;
};

// Builds a Shell whose settings file is config/ayarlar.json under the folder; the app data and
// notes folders also lie inside the folder, so every path set here stays in it.
inline std::unique_ptr<Shell> make_shell(const TempFolder& folder, ShellOptions options = {}) {
  auto shell = std::make_unique<Shell>(folder / "config/ayarlar.json", std::move(options.settings));
  shell->app_name = "Velinto";
  shell->default_server = normalize_server_address("https://sunucu.velinto.app").value();
  shell->default_notes_folder = folder / "Belgeler/Velinto";
  shell->app_data_folder = folder / "config";
  shell->outside = std::move(options.outside);
  shell->local_mode = options.local_mode;
  return shell;
}

}  // namespace velinto::testing
