/*
 * Opens an address with the desktop's default handler for it through GIO. On failure it returns
 * GIO's message with its error code, or a fixed text when GIO reports no error.
 */
#include "shell/platform/linux/gio_link_opener.h"

#include <gio/gio.h>

namespace velinto::platform {

Result<void> GioLinkOpener::open_link(const std::string& address) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return {};
  std::string text = error != nullptr ? std::string(error->message) + " (os error " + std::to_string(error->code) + ")"
                                      : std::string("bilinmeyen hata");
  if (error != nullptr) g_error_free(error);
  return fail(text);
}

}  // namespace velinto::platform
