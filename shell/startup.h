// Start-up: from the compiled-in configuration, the settings file and the environment to
// the shell's state record. The window and event loop are the platform layer's.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/brand.h"
#include "shell/environment.h"
#include "shell/result.h"
#include "shell/state.h"

namespace velinto {

// The user's folders as the operating system names them.
struct KnownFolders {
  std::optional<std::filesystem::path> documents;  // the Documents folder, when known
  std::optional<std::filesystem::path> home;       // the user's profile folder
  std::filesystem::path config_home;               // parent of the application data folder
};

struct StartupInputs {
  std::string_view brand_json;
  BuildConfig build;
  KnownFolders folders;
  EnvLookup getenv;
};

// Builds the state record: brand record, mode, settings (with the migration from the
// earlier identifier), the KAVRAK_* variables, the default notes folder (with the
// migration of the earlier folder name). Fails with the cause when the brand record
// or its server address is invalid or no base folder can be found.
[[nodiscard]] Result<std::unique_ptr<Shell>> build_shell(const StartupInputs& inputs);

// "[kabuk] sunucusuz kip; notlar klasörü: <folder>", written in local mode.
[[nodiscard]] std::string notes_folder_log_line(const Shell& shell);

// The message written to standard error when start-up fails.
[[nodiscard]] std::string startup_failure_text(std::string_view cause);

// The command-line arguments the program understands, compared as whole arguments.
struct LaunchArguments {
  bool minimized = false;
  bool quit = false;
  bool quick_note = false;
  bool automation = false;  // test hook; honoured only with outside configuration in force
};
[[nodiscard]] LaunchArguments parse_launch_arguments(int argc, const char* const* argv);

}  // namespace velinto
