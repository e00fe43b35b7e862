// The web view of the main window: its context, data folders, bridge script and policies.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shell/platform/linux/app_scheme.h"

namespace velinto::platform {

struct MainViewOptions {
  std::filesystem::path data_folder;  // persistent browser storage and cache
  bool automation = false;            // allow a WebDriver session to drive this view
  std::string app_name;
  std::string version;
  // When set, the start-up milestones are printed, timed from this moment (ms since the epoch).
  std::optional<double> trace_start_epoch_ms;
  // When set, run at document start before the page's own scripts (the drive settings
  // given from outside, see drive_override.h).
  std::optional<std::string> drive_script;
};

// Creates the context with persistent storage, registers the app scheme (`scheme` must
// outlive the view and gets `main_view` set), installs the invoke function, the
// navigation and new-window policy, and loads the entry document.
[[nodiscard]] WebKitWebView* create_main_view(const MainViewOptions& options, AppScheme* scheme);

}  // namespace velinto::platform
