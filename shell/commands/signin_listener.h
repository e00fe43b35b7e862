// The loopback listener that catches the browser's sign-in redirect.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <span>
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

// A listening socket on 127.0.0.1 in non-blocking mode. Owns the descriptor.
class LoopbackSocket {
 public:
  LoopbackSocket(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
  LoopbackSocket(LoopbackSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}
  LoopbackSocket& operator=(LoopbackSocket&&) = delete;
  ~LoopbackSocket() { close(); }
  void close();

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  int fd_;
  std::uint16_t port_;
};

// The first of `ports` that binds, in order; with none given, a port the system picks.
// Refusals: "Yanıt kapısı açılamadı: ayrılmış kapıların hepsi başka bir programda." when
// none of the given ports binds, else "Yanıt kapısı açılamadı: <error>".
[[nodiscard]] Result<LoopbackSocket> bind_loopback(std::span<const std::uint16_t> ports);

// Runs one flow on the calling thread: accepts connections until a request qualifies
// (answered 200 with the page; the result is its query), the life ends ("zaman_asimi")
// or `cancel` is set ("iptal"). Other requests get 404 and the flow goes on. A client
// is given `receive_timeout` in all to send its first line; cancelling is seen within
// one poll interval even while a client is being read. The socket is closed before the
// result is sent, exactly once, so whoever receives it may bind the port again.
void run_signin_listener(LoopbackSocket socket, const CancelFlag& cancel, std::promise<SigninResult> result,
                         ListenerTiming timing);

}  // namespace velinto::commands
