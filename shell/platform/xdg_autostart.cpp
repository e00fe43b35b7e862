#include "shell/platform/xdg_autostart.h"

#include <cerrno>
#include <system_error>

#include "shell/atomic_write.h"

namespace velinto::platform {

namespace {

// Desktop Entry "Exec" quoting: inside double quotes, escape `"`, "`", "$" and "\";
// the entry file format then escapes each "\" once more.
std::string quoted_exec_argument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '\\') {
      quoted += "\\\\\\\\";  // four: one backslash through both escape levels
    } else if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

XdgAutostart::XdgAutostart(std::filesystem::path autostart_folder, std::string app_id, std::string app_name,
                           std::filesystem::path executable)
    : entry_(std::move(autostart_folder) / (app_id + ".desktop")),
      app_name_(std::move(app_name)),
      executable_(std::move(executable)) {}

std::string XdgAutostart::entry_text() const {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + app_name_ + "\n"
         "Exec=" + quoted_exec_argument(executable_.string()) + " --minimized\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::optional<bool> XdgAutostart::enabled() const {
  std::error_code ec;
  bool exists = std::filesystem::is_regular_file(entry_, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return std::nullopt;
  return exists;
}

Result<void> XdgAutostart::enable() { return atomic_write(entry_, entry_text()); }

Result<void> XdgAutostart::disable() {
  std::error_code ec;
  std::filesystem::remove(entry_, ec);
  if (ec) return fail(os_error_text(ec.value()));
  return {};
}

}  // namespace velinto::platform
