// The loopback listener that catches the browser's sign-in redirect.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "shell/result.h"
#include "shell/signin_slots.h"

namespace velinto::commands {

struct ListenerTiming {
  std::chrono::milliseconds life{300'000};          // from the start of the thread
  std::chrono::milliseconds poll{150};              // longest wait between cancel checks
  std::chrono::milliseconds receive_timeout{3'000};  // per connection, for the whole request
};

inline constexpr std::size_t kRequestBufferSize = 8192;

// The listening sockets of one flow, on 127.0.0.1 and on [::1] with the same port, in
// non-blocking mode. The IPv6 one is missing only where this machine has no IPv6 loopback.
// Owns the descriptors.
class LoopbackSocket {
 public:
  LoopbackSocket(int ipv4, int ipv6, std::uint16_t port) : fds_{ipv4, ipv6}, port_(port) {}
  LoopbackSocket(LoopbackSocket&& other) noexcept
      : fds_{std::exchange(other.fds_[0], -1), std::exchange(other.fds_[1], -1)}, port_(other.port_) {}
  LoopbackSocket& operator=(LoopbackSocket&&) = delete;
  ~LoopbackSocket() { close(); }
  void close();

  // The IPv4 descriptor, then the IPv6 one (-1 when there is none).
  [[nodiscard]] const std::array<int, 2>& fds() const { return fds_; }
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  std::array<int, 2> fds_;
  std::uint16_t port_;
};

// The first of `ports` on which both loopback addresses bind, in order; with none given,
// a port the system picks for 127.0.0.1 that [::1] can take too. A browser told
// "localhost" may try either address, so the flow holds both: another program or user
// holding the other one would otherwise receive the answer. Refusals: "Yanıt kapısı
// açılamadı: ayrılmış kapıların hepsi başka bir programda." when none of the given ports
// binds, else "Yanıt kapısı açılamadı: <error>".
[[nodiscard]] Result<LoopbackSocket> bind_loopback(std::span<const std::uint16_t> ports);

// Runs one flow on the calling thread: accepts connections on both sockets until a request
// qualifies (answered 200 with the page; the result is its query), the life ends
// ("zaman_asimi") or `cancel` is set ("iptal"). With `expected_state`, a request qualifies
// only when its first `state` parameter is exactly that text: a local program cannot end
// the flow with a request of its own. Other requests get 404 and the flow goes on. A client
// is given `receive_timeout` in all to send its first line; cancelling is seen within
// one poll interval even while a client is being read. The socket is closed before the
// result is sent, exactly once, so whoever receives it may bind the port again.
void run_signin_listener(LoopbackSocket socket, std::optional<std::string> expected_state, const CancelFlag& cancel,
                         std::promise<SigninResult> result, ListenerTiming timing);

}  // namespace velinto::commands
