// Where the network relay may send a request.
#pragma once

#include <array>
#include <string_view>

#include "shell/url/url.h"

namespace velinto::commands {

// The https hosts of the cloud APIs, from the build configuration, in this order:
// Microsoft's sign-in, Microsoft Graph, Dropbox's API, Dropbox's content API.
[[nodiscard]] const std::array<std::string_view, 4>& relay_hosts();

// https to one of the relay hosts (any port, any path); http to localhost, 127.0.0.1
// or [::1] only when `loopback_http` (outside configuration in force). The host is
// compared in the parser's serialised, lower-case form.
[[nodiscard]] bool is_relay_destination(const url::Url& address, bool loopback_http);

// Where a redirect may lead: https to any host, or http to this machine under the same
// condition as above. Anything else ends the request.
[[nodiscard]] bool is_relay_redirect(const url::Url& address, bool loopback_http);

}  // namespace velinto::commands
