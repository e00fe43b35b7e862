#include "shell/commands/relay_destination.h"

#include <algorithm>

#include "shell/loopback_host.h"

namespace velinto::commands {

const std::array<std::string_view, 4>& relay_hosts() {
  static constexpr std::array<std::string_view, 4> kHosts{
      VELINTO_RELAY_HOST_MICROSOFT_LOGIN, VELINTO_RELAY_HOST_MICROSOFT_GRAPH, VELINTO_RELAY_HOST_DROPBOX_API,
      VELINTO_RELAY_HOST_DROPBOX_CONTENT};
  return kHosts;
}

bool is_relay_destination(const url::Url& address, bool loopback_http) {
  if (address.scheme == "https") {
    return address.host && std::ranges::find(relay_hosts(), std::string_view(*address.host)) != relay_hosts().end();
  }
  return address.scheme == "http" && loopback_http && is_loopback_host(address);
}

bool is_relay_redirect(const url::Url& address, bool loopback_http) {
  if (address.scheme == "https") return address.host.has_value() && !address.host->empty();
  return address.scheme == "http" && loopback_http && is_loopback_host(address);
}

}  // namespace velinto::commands
