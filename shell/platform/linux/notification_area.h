// Start-up of the quick-note shortcut, start at logon and the tray icon.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/platform/linux/app_icon.h"
#include "shell/platform/linux/keybinder_shortcuts.h"
#include "shell/platform/linux/tray_icon.h"
#include "shell/platform/xdg_autostart.h"

namespace velinto {
struct Shell;
}

namespace velinto::platform {

// Lives as long as the process. The icon is null when the desktop has no tray.
struct NotificationArea {
  std::optional<std::string> shortcut;  // the configured shortcut text, registered or not
  std::unique_ptr<KeybinderShortcuts> shortcuts;
  std::unique_ptr<XdgAutostart> autostart;
  std::unique_ptr<TrayIcon> icon;
};

// Registers the shortcut, then builds the tray (each writes its log line; neither
// failure stops start-up). `icon_image` is what the tray shows; `autostart_folder`
// holds the start-at-logon entry. Main thread, after GTK is initialised.
[[nodiscard]] NotificationArea set_up_notification_area(Shell& shell, const AppIcon& icon_image,
                                                        const std::filesystem::path& autostart_folder);

}  // namespace velinto::platform
