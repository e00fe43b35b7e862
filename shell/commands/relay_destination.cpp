/*
 * Holds the allowed relay hosts and applies them to the first request, to each redirect and to
 * each connection. loopback_http opens plain http, and only to loopback.
 */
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
    // The host must match one listed name exactly, and a URL without a host fails.
    return address.host && std::ranges::find(relay_hosts(), std::string_view(*address.host)) != relay_hosts().end();
  }
  return address.scheme == "http" && loopback_http && is_loopback_host(address);
}

bool is_relay_redirect(const url::Url& from, const url::Url& to, bool loopback_http) {
  if (!is_relay_destination(to, loopback_http)) return false;
  // The optional hosts are compared directly, so an unchanged host passes even when it is an IP
  // address.
  return to.host == from.host || !is_ip_literal(to.host.value_or(""));
}

bool may_connect(const url::Url& hop, AddressRange range, bool loopback_http) {
  if (hop.scheme == "http") return loopback_http && range == AddressRange::kLoopback;
  return hop.scheme == "https" && range == AddressRange::kPublic;
}

}  // namespace velinto::commands
