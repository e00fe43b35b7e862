/*
 * Sets up the process's tray-side pieces in order. It reads the configured quick-note shortcut and
 * tries to register it, then creates the start-at-logon entry, then builds the tray menu. The
 * menu's labels and check marks come from the shortcut outcome, the settings and whether autostart
 * is enabled. Each menu choice goes to tray::on_menu_item with the shell and the autostart object.
 * Neither failure ends start-up: without a tray, the returned area still holds the shortcut and
 * the autostart entry, with a null icon.
 */
#include "shell/platform/linux/notification_area.h"

#include <cstdlib>
#include <iostream>

#include "shell/brand.h"
#include "shell/platform/launch_command.h"
#include "shell/state.h"
#include "shell/tray/quit.h"
#include "shell/tray/tray.h"

namespace velinto::platform {

namespace {

// What the start-at-logon entry runs: this program, by name when PATH finds it.
std::filesystem::path own_launch_command() {
  std::error_code ec;
  // /proc/self/exe resolves to the running binary; if it cannot be read, the bare program name is
  // used instead.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "velinto";
  const char* path = std::getenv("PATH");
  // An unset PATH is passed as an empty search path.
  return launch_command(self, path != nullptr ? path : "");
}

}  // namespace

NotificationArea set_up_notification_area(Shell& shell, const AppIcon& icon_image,
                                          const std::filesystem::path& autostart_folder) {
  NotificationArea area;
  area.shortcut = tray::configured_shortcut(shell.settings.snapshot());
  area.shortcuts = std::make_unique<KeybinderShortcuts>();
  const tray::ShortcutOutcome outcome = tray::register_quick_note_shortcut(
      area.shortcut, *area.shortcuts, [&shell] { tray::quick_note(shell); }, std::cout, std::cerr);

  area.autostart = std::make_unique<XdgAutostart>(autostart_folder, build_config().identifier, shell.app_name,
                                                  own_launch_command());
  auto items = tray::tray_menu(tray::quick_note_label(outcome, area.shortcut), shell.settings.snapshot(),
                               area.autostart->enabled());
  // The raw pointer stays valid after the area is returned, because moving a unique_ptr does not
  // move the object it owns.
  auto* autostart = area.autostart.get();
  auto icon = TrayIcon::create(
      build_config().identifier, shell.app_name, icon_image.name_or_path(), items,
      [&shell, autostart](std::string_view id, std::optional<bool> checked, TrayChecks& checks) {
        tray::on_menu_item(shell, id, checked, checks, *autostart);
      });
  if (!icon) {
    std::cerr << "[kabuk] tepsi simgesi kurulamadı: " << icon.error() << std::endl;
    // The area goes back without an icon; the caller learns of this from a null icon.
    return area;
  }
  area.icon = std::move(*icon);
  std::cout << "[kabuk] tepsi simgesi hazır" << std::endl;
  return area;
}

}  // namespace velinto::platform
