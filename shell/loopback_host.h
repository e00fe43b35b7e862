// This machine, as the shell accepts it in an address: the hosts plain http may reach.
#pragma once

#include "shell/url/url.h"

namespace velinto {

// localhost, 127.0.0.1 or [::1], in the parser's serialised form (so "127.1" and
// "[0::1]" count too, as they mean the same hosts).
[[nodiscard]] inline bool is_loopback_host(const url::Url& address) {
  return address.host == "localhost" || address.host == "127.0.0.1" || address.host == "[::1]";
}

}  // namespace velinto
