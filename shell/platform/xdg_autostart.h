// Start at logon through an XDG autostart entry.
#pragma once

#include <filesystem>
#include <string>

#include "shell/platform/tray_services.h"

namespace velinto::platform {

// "<autostart folder>/<app id>.desktop", starting `executable` (a path, or a name to look
// up in PATH; see launch_command) with "--minimized". The desktops that follow the XDG
// autostart rules start it at logon, and skip the entry (TryExec) once the program is gone.
class XdgAutostart final : public Autostart {
 public:
  XdgAutostart(std::filesystem::path autostart_folder, std::string app_id, std::string app_name,
               std::filesystem::path executable);

  std::optional<bool> enabled() const override;
  Result<void> enable() override;
  Result<void> disable() override;

  const std::filesystem::path& entry_path() const { return entry_; }

  // The entry's text; the program is quoted and escaped as the Desktop Entry rules ask.
  [[nodiscard]] std::string entry_text() const;

 private:
  std::filesystem::path entry_;
  std::string app_name_;
  std::filesystem::path executable_;
};

}  // namespace velinto::platform
