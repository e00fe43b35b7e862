/*
 * Maps a second launch's argument list to one action by a fixed order of flags, not by their order
 * in the list, so "--quick-note --quit" quits.
 */
#include "shell/tray/second_launch.h"

#include <algorithm>

#include "shell/platform/desktop.h"
#include "shell/state.h"
#include "shell/tray/quit.h"

namespace velinto::tray {

void handle_second_launch(Shell& shell, const std::vector<std::string>& args) {
  // Each argument is compared whole, so "--quit=1" or "--Quit" does not count as "--quit".
  auto has = [&](std::string_view arg) { return std::ranges::find(args, arg) != args.end(); };
  if (has("--quit")) {
    quit_request(shell);
  } else if (has("--quick-note")) {
    quick_note(shell);
  } else if (has("--minimized")) {
    // Started at logon while already running: stay as we are.
  } else if (shell.desktop != nullptr && shell.desktop->has_main_window()) {
    // Showing is skipped when there is no desktop or no main window.
    shell.desktop->show_main_window();
  }
}

}  // namespace velinto::tray
