// Where the network relay may send a request.
#pragma once

#include <array>
#include <string_view>

#include "shell/commands/relay_address.h"
#include "shell/url/url.h"

namespace velinto::commands {

// The https hosts of the cloud APIs, from the build configuration, in this order:
// Microsoft's sign-in, Microsoft Graph, Dropbox's API, Dropbox's content API.
[[nodiscard]] const std::array<std::string_view, 4>& relay_hosts();

// https to one of the relay hosts (any port, any path); http to localhost, 127.0.0.1
// or [::1] only when `loopback_http` (outside configuration in force). The host is
// compared in the parser's serialised, lower-case form.
[[nodiscard]] bool is_relay_destination(const url::Url& address, bool loopback_http);

// Where a redirect from `from` may lead: a destination as above and, when the host
// changes, a host name rather than an IP address (the outside configuration's 127.0.0.1
// and [::1] are where a request may start, not where an answer may send it on to).
// Anything else ends the request.
[[nodiscard]] bool is_relay_redirect(const url::Url& from, const url::Url& to, bool loopback_http);

// Whether one hop to `hop` may use a connection to an address of `range`, the address
// actually connected to: http (only ever loopback, above) to a loopback address; https
// to a public address only, so that a listed name resolving to this machine, a private
// network or a link-local service is refused too.
[[nodiscard]] bool may_connect(const url::Url& hop, AddressRange range, bool loopback_http);

}  // namespace velinto::commands
