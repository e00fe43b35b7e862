// The user's folders as the desktop names them (XDG).
#pragma once

#include "shell/startup.h"

namespace velinto::platform {

// Documents from the XDG user directories (none when not configured), the home folder,
// and the XDG config home as the parent of the application data folder.
[[nodiscard]] KnownFolders known_folders();

}  // namespace velinto::platform
