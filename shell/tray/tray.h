// The notification-area side of the program: the quick-note shortcut, the tray menu
// and what its items do, and the main window's close request.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform/tray_services.h"
#include "shell/settings.h"

namespace velinto {
struct Shell;
}

namespace velinto::tray {

inline constexpr std::string_view kDefaultShortcut = "Ctrl+Alt+N";

// The shortcut text: the setting trimmed, "Ctrl+Alt+N" when absent; nullopt (no
// shortcut) when blank.
[[nodiscard]] std::optional<std::string> configured_shortcut(const Settings& settings);

enum class ShortcutOutcome { kNone, kRegistered, kFailed };

// Parses and binds the shortcut, writing its log line ("[kabuk] hızlı not kısayolu …")
// to `out` or `err`. Main thread.
ShortcutOutcome register_quick_note_shortcut(const std::optional<std::string>& shortcut,
                                             platform::GlobalShortcuts& shortcuts, std::function<void()> on_press,
                                             std::ostream& out, std::ostream& err);

// The quick-note item's label: "Hızlı not", "Hızlı not\t<shortcut>" when registered,
// "Hızlı not (kısayol başka bir programda)" when it failed.
[[nodiscard]] std::string quick_note_label(ShortcutOutcome outcome, const std::optional<std::string>& shortcut);

struct MenuItem {
  enum class Kind { kItem, kCheck, kSeparator };
  std::string id;
  Kind kind = Kind::kItem;
  std::string label;
  bool checked = false;

  bool operator==(const MenuItem&) const = default;
};

// The tray menu in its order: open, quick note, separator, close-to-tray (checked when
// the setting is on or absent), autostart (checked when the entry is enabled; unchecked
// when that cannot be told), separator, quit.
[[nodiscard]] std::vector<MenuItem> tray_menu(std::string quick_note_label, const Settings& settings,
                                              std::optional<bool> autostart_enabled);

// A menu item was chosen (main thread). `checked` is the check item's new state as the
// platform toggled it (nullopt when it cannot be read). A failed setting or autostart
// change puts the check mark back.
void on_menu_item(Shell& shell, std::string_view id, std::optional<bool> checked, platform::TrayChecks& checks,
                  platform::Autostart& autostart);

// The one-time notice shown when closing hides the window to the tray.
[[nodiscard]] std::string close_to_tray_notice(std::string_view app_name, const std::optional<std::string>& shortcut);

// The main window's close request (main thread). Answers true when the window may
// close (a quit is under way, or close-to-tray is off or there is no tray, in server
// mode). With close-to-tray off, or without a tray icon (`tray_shown` false), in local
// mode the close becomes a quit request (the page flushes first) and this close is held
// back. Otherwise hides the window, shows the notice once (never with outside
// configuration) and answers false.
[[nodiscard]] bool on_close_request(Shell& shell, const std::optional<std::string>& shortcut, bool tray_shown);

}  // namespace velinto::tray
