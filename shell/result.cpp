#include "shell/result.h"

#include <cstring>

namespace velinto {

std::string os_error_text(int err) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* message = strerror_r(err, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(err) + ")";
}

std::string error_from_errno(std::string_view context, int err) {
  std::string text(context);
  text += ": ";
  text += os_error_text(err);
  return text;
}

}  // namespace velinto
