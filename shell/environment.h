// The KAVRAK_* variables read once at start-up.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/drive_override.h"
#include "shell/url/url.h"

namespace velinto {

// What the environment gives "from outside". A variable that is present but not
// accepted is ignored as if unset.
struct OutsideConfig {
  std::optional<url::Url> server;                   // KAVRAK_SERVER, normalised
  std::optional<std::filesystem::path> notes_folder;  // KAVRAK_KLASOR, absolute, as given
  std::optional<std::string> device_id;              // KAVRAK_CIHAZ
  // KAVRAK_ACILIS_IZI: print the start-up milestones. A test hook, so taken only together
  // with a server address or a notes folder.
  bool startup_trace = false;
  // KAVRAK_BULUT: the cloud drive settings of this run (test fakes on this machine). A test
  // hook like the one above.
  std::optional<DriveOverride> drive;

  // Outside configuration is in force when a server address or a notes folder was given;
  // the test hooks of the program are active only then.
  bool in_force() const { return server.has_value() || notes_folder.has_value(); }
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

[[nodiscard]] OutsideConfig read_outside_config(const EnvLookup& getenv);

// The process environment.
[[nodiscard]] EnvLookup process_environment();

// 1 to 16 ASCII letters and digits.
[[nodiscard]] bool is_valid_device_id(std::string_view id);

// Trims ASCII white space from both ends.
[[nodiscard]] std::string_view trim_ascii(std::string_view text);

}  // namespace velinto
