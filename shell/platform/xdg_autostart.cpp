#include "shell/platform/xdg_autostart.h"

#include <cerrno>
#include <system_error>

#include "shell/atomic_write.h"

namespace velinto::platform {

namespace {

// A value as the Desktop Entry file format stores it: backslash escapes, one line.
std::string entry_value(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// One argument of "Exec": as it stands when it holds no reserved character; else inside
// double quotes, where `"`, "`", "$" and "\" take a backslash and "%" is doubled (field
// codes start with it).
std::string quoted_exec_argument(const std::string& argument) {
  const bool plain = !argument.empty() && argument.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") == std::string::npos;
  if (plain) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '\\' || c == '"' || c == '`' || c == '$') {
      quoted += '\\';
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
         "TryExec=" + entry_value(executable_.string()) + "\n"
         "Exec=" + entry_value(quoted_exec_argument(executable_.string()) + " --minimized") + "\n"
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
