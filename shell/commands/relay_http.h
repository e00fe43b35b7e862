// One relayed HTTP exchange over libcurl, redirects included.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "shell/commands/relay_answer.h"
#include "shell/commands/relay_headers.h"
#include "shell/url/url.h"

namespace velinto::commands {

struct RelayRequest {
  std::string method;               // GET, PUT, POST or DELETE
  url::Url address;                 // already checked against the destination rule
  HeaderList headers;               // names and values already checked
  std::optional<std::string> body;  // nullopt: no body at all; "" is a zero-length body
};

struct RelayLimits {
  std::chrono::milliseconds connect_timeout{30'000};  // per connection
  std::chrono::milliseconds total_timeout{120'000};   // the whole exchange, redirects included
  int max_redirects = 5;
  std::size_t body_limit = 64u << 20;  // longer bodies are cut here, without error
};

struct RelayFailure {
  enum class Kind {
    kClient,     // the HTTP client could not be set up
    kTransport,  // no answer: name, connection, TLS, time-out, redirects, protocol
    kBodyRead,   // the answer's head arrived, its body did not
  };
  Kind kind;
  std::string message;  // libcurl's description
};

// What the exchange may do beyond the first address, decided by the caller.
struct RelayPolicy {
  // Whether a redirect from the first address to the second may be followed; the request
  // ends with a transport failure otherwise.
  std::function<bool(const url::Url& from, const url::Url& to)> may_redirect;
  // Whether a hop to the address may connect to `address` (`length` bytes), asked for
  // every address libcurl is about to connect to, after name resolution; a refused
  // address is never connected to.
  std::function<bool(const url::Url& hop, const sockaddr* address, std::size_t length)> may_connect;
};

// Sends the request with a client of its own: no proxy, only the scheme of each hop
// allowed to libcurl, the address handed over as the URL parser serialised it. Redirects
// (301, 302, 303, 307, 308) are followed here, at most `max_redirects` in a row: each
// target is parsed, checked with `policy.may_redirect` and serialised the same way; the
// Authorization header is never carried over, and a redirect to another origin (scheme,
// host or port) carries none of the request's headers; 303, and 301/302 after a POST,
// continue as a GET without body. Any final HTTP status is a success.
[[nodiscard]] std::expected<RelayResponse, RelayFailure> relay_exchange(RelayRequest request,
                                                                        const RelayPolicy& policy,
                                                                        const RelayLimits& limits = {});

}  // namespace velinto::commands
