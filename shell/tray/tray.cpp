#include "shell/tray/tray.h"

#include <ostream>

#include "shell/environment.h"
#include "shell/platform/desktop.h"
#include "shell/state.h"
#include "shell/tray/accelerator.h"
#include "shell/tray/quit.h"

namespace velinto::tray {

std::optional<std::string> configured_shortcut(const Settings& settings) {
  if (!settings.quick_note_shortcut) return std::string(kDefaultShortcut);
  std::string_view trimmed = trim_ascii(*settings.quick_note_shortcut);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

ShortcutOutcome register_quick_note_shortcut(const std::optional<std::string>& shortcut,
                                             platform::GlobalShortcuts& shortcuts, std::function<void()> on_press,
                                             std::ostream& out, std::ostream& err) {
  if (!shortcut) return ShortcutOutcome::kNone;
  auto accelerator = parse_accelerator(*shortcut);
  Result<void> bound = accelerator ? shortcuts.bind(*accelerator, std::move(on_press)) : fail(accelerator.error());
  if (!bound) {
    err << "[kabuk] hızlı not kısayolu kaydedilemedi (" << *shortcut << "): " << bound.error() << std::endl;
    return ShortcutOutcome::kFailed;
  }
  out << "[kabuk] hızlı not kısayolu kaydedildi: " << *shortcut << std::endl;
  return ShortcutOutcome::kRegistered;
}

std::string quick_note_label(ShortcutOutcome outcome, const std::optional<std::string>& shortcut) {
  switch (outcome) {
    case ShortcutOutcome::kRegistered:
      return "Hızlı not\t" + shortcut.value_or("");
    case ShortcutOutcome::kFailed:
      return "Hızlı not (kısayol başka bir programda)";
    case ShortcutOutcome::kNone:
      break;
  }
  return "Hızlı not";
}

std::vector<MenuItem> tray_menu(std::string quick_note_label, const Settings& settings,
                                std::optional<bool> autostart_enabled) {
  using Kind = MenuItem::Kind;
  return {
      {"open", Kind::kItem, "Pencereyi aç", false},
      {"quick-note", Kind::kItem, std::move(quick_note_label), false},
      {"", Kind::kSeparator, "", false},
      {"close-to-tray", Kind::kCheck, "Kapatınca tepside çalışmaya devam et", settings.close_to_tray.value_or(true)},
      // The desktop session, not the computer, starts programs at logon here.
      {"autostart", Kind::kCheck, "Oturum açılınca başlat", autostart_enabled.value_or(false)},
      {"", Kind::kSeparator, "", false},
      {"quit", Kind::kItem, "Çıkış", false},
  };
}

void on_menu_item(Shell& shell, std::string_view id, std::optional<bool> checked, platform::TrayChecks& checks,
                  platform::Autostart& autostart) {
  if (id == "open") {
    if (shell.desktop != nullptr) shell.desktop->show_main_window();
  } else if (id == "quick-note") {
    quick_note(shell);
  } else if (id == "close-to-tray") {
    const bool on = checked.value_or(true);
    auto saved = shell.settings.update([on](Settings& settings) {
      settings.close_to_tray = on;
      return true;
    });
    if (!saved) checks.set_checked(id, !on);  // show the setting still in force
  } else if (id == "autostart") {
    const bool on = checked.value_or(false);
    auto changed = on ? autostart.enable() : autostart.disable();
    if (!changed) checks.set_checked(id, !on);
  } else if (id == "quit") {
    quit_request(shell);
  }
}

std::string close_to_tray_notice(std::string_view app_name, const std::optional<std::string>& shortcut) {
  std::string text(app_name);
  text += " kapanmadı: saatin yanındaki simgede çalışmaya devam ediyor.";
  if (shortcut) text += " Böylece hızlı not kısayolu (" + *shortcut + ") her yerden çalışır.";
  text += "\n\nTamamen kapatmak ya da bu davranışı değiştirmek için o simgeye sağ tıkla.";
  return text;
}

bool on_close_request(Shell& shell, const std::optional<std::string>& shortcut, bool tray_shown) {
  if (shell.quitting.load() || shell.desktop == nullptr) return true;
  // Without a tray icon a hidden window could be found again only by launching the program
  // once more, which nobody would guess: the program would seem closed and keep running.
  if (shell.settings.snapshot().close_to_tray == false || !tray_shown) {
    if (!shell.local_mode) return true;
    // Closing is quitting here: the page may still hold edits inside its save delay, and
    // once the event loop has ended nothing answers its writes. The handshake (or its
    // watchdog) closes the window again, and then it goes.
    quit_request(shell);
    return false;
  }
  shell.desktop->hide_main_window();
  if (shell.outside.in_force()) return false;

  // A failed save leaves the flag unset, so the notice may come again next time.
  bool first_time = false;
  (void)shell.settings.update([&](Settings& settings) {
    if (settings.tray_hint_shown.value_or(false)) return false;
    settings.tray_hint_shown = true;
    first_time = true;
    return true;
  });
  if (first_time) shell.desktop->show_notice(shell.app_name, close_to_tray_notice(shell.app_name, shortcut));
  return false;
}

}  // namespace velinto::tray
