/*
 * Drives quitting and the quick note through the Shell's Desktop. quit_request sets shell.quitting
 * first and then does one of three things: it ends the program, closes the window, or, in local
 * mode, runs kCloseScript in the page and arms a watchdog. kapanmaya_hazir is the page's answer
 * and closes the window only while that flag is set.
 */
#include "shell/tray/quit.h"

#include <string>

#include "shell/platform/desktop.h"
#include "shell/state.h"

namespace velinto::tray {

void quit_request(Shell& shell) {
  // The flag is set before anything else, so a close request arriving during the handshake sees a
  // quit under way.
  shell.quitting.store(true);
  platform::Desktop* desktop = shell.desktop;
  if (desktop == nullptr || !desktop->has_main_window()) {
    if (desktop != nullptr) desktop->end_program(0);
    return;
  }
  if (!shell.local_mode) {
    desktop->close_main_window();
    return;
  }
  desktop->evaluate_in_main_window(std::string(kCloseScript));
  // The watchdog captures only the desktop pointer. It closes only a window that still exists, so
  // after an answered handshake it adds no second close.
  desktop->run_later(kQuitWatchdog, [desktop] {
    if (desktop->has_main_window()) desktop->close_main_window();
  });
}

void kapanmaya_hazir(Shell& shell) {
  // In server mode, or with no quit pending, a call from the page changes nothing.
  if (!shell.local_mode || !shell.quitting.load()) return;
  platform::Desktop* desktop = shell.desktop;
  if (desktop != nullptr && desktop->has_main_window()) desktop->close_main_window();
}

void quick_note(Shell& shell) {
  platform::Desktop* desktop = shell.desktop;
  if (desktop == nullptr || !desktop->has_main_window()) return;
  desktop->show_main_window();
  desktop->evaluate_in_main_window(std::string(kQuickNoteScript));
}

}  // namespace velinto::tray
