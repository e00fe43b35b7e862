/*
 * Builds a string that ties this machine to the current user. It reads the first non-blank
 * machine-id file and joins the trimmed id, a colon and the numeric user id, for example 1000 for
 * uid 1000.
 */
#include "shell/platform/machine_identity.h"

#include <unistd.h>

#include "shell/environment.h"
#include "shell/read_file.h"

namespace velinto::platform {

Result<std::string> machine_user_binding() {
  // If every file reads but is blank, the failure still reports ENOENT.
  int last_error = ENOENT;
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    auto text = read_file(file);
    if (!text) {
      last_error = text.error();
      continue;
    }
    const std::string_view id = trim_ascii(*text);
    // A blank file does not end the search; the next path is tried.
    if (id.empty()) continue;
    return std::string(id) + ":" + std::to_string(::getuid());
  }
  return fail(error_from_errno("makine kimliği okunamadı", last_error));
}

}  // namespace velinto::platform
