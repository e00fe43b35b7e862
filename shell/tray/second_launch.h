// What the running instance does when the program is launched again.
#pragma once

#include <string>
#include <vector>

namespace velinto {
struct Shell;
}

namespace velinto::tray {

// The new process's arguments (its program path included), compared as whole,
// case-sensitive arguments; the first matching rule wins: "--quit" quits,
// "--quick-note" opens a quick note, "--minimized" does nothing, anything else shows
// the main window. Main thread.
void handle_second_launch(Shell& shell, const std::vector<std::string>& args);

}  // namespace velinto::tray
