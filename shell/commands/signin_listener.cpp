#include "shell/commands/signin_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <expected>

#include "shell/commands/signin_request.h"
#include "shell/url/utf8.h"

namespace velinto::commands {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBacklog = 128;

// How many system-picked ports are tried before giving up when [::1] is taken on each.
constexpr int kSystemPortTries = 16;

// A bound, listening socket on 127.0.0.1:port (or [::1]:port), or the errno of the failure.
std::expected<int, int> listen_on(int family, std::uint16_t port) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(errno);
  // Lets a port whose last connections are still in TIME_WAIT be bound again; Linux
  // still refuses a port another socket listens on.
  int on = 1;
  (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int bound = -1;
  if (family == AF_INET6) {
    (void)::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (bound != 0 || ::listen(fd, kBacklog) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(err);
  }
  return fd;
}

// The errors that mean this machine has no IPv6 loopback at all: nobody can hold [::1].
bool no_ipv6_loopback(int err) { return err == EAFNOSUPPORT || err == EADDRNOTAVAIL; }

// Both loopback listeners on `port` (0: the system picks the IPv4 one's), or the errno of
// the first failure; -1 for the IPv6 descriptor where there is no IPv6 loopback.
std::expected<std::pair<int, int>, int> listen_on_both(std::uint16_t port) {
  auto ipv4 = listen_on(AF_INET, port);
  if (!ipv4) return std::unexpected(ipv4.error());
  if (port == 0) {
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    if (::getsockname(*ipv4, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
      int err = errno;
      ::close(*ipv4);
      return std::unexpected(err);
    }
    port = ntohs(bound.sin_port);
  }
  auto ipv6 = listen_on(AF_INET6, port);
  if (ipv6) return std::pair(*ipv4, *ipv6);
  if (no_ipv6_loopback(ipv6.error())) return std::pair(*ipv4, -1);
  ::close(*ipv4);
  return std::unexpected(ipv6.error());
}

// Waits until one of `fds` is readable or `timeout` passes; false on time-out or failure.
// Negative descriptors are left out, as poll(2) does.
template <std::size_t N>
bool wait_readable(const std::array<int, N>& fds, std::chrono::milliseconds timeout) {
  std::array<pollfd, N> entries{};
  for (std::size_t i = 0; i < N; ++i) entries[i] = pollfd{.fd = fds[i], .events = POLLIN, .revents = 0};
  int ready = ::poll(entries.data(), N, static_cast<int>(timeout.count()));
  return ready > 0;
}

int milliseconds_left(Clock::time_point deadline) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Reads until a line feed has arrived, the buffer is full, the peer has closed, a read
// fails, the time is up or the flow is cancelled; what has arrived by then counts.
std::string read_request(int fd, const std::atomic<bool>& cancel, const ListenerTiming& timing) {
  std::array<char, kRequestBufferSize> buffer;
  std::size_t length = 0;
  const auto deadline = Clock::now() + timing.receive_timeout;
  while (length < buffer.size() && !cancel.load()) {
    const int left = milliseconds_left(deadline);
    if (left <= 0) break;
    if (!wait_readable(std::array{fd}, std::min(timing.poll, std::chrono::milliseconds(left)))) continue;
    ssize_t n = ::recv(fd, buffer.data() + length, buffer.size() - length, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    const bool line_end = std::memchr(buffer.data() + length, '\n', static_cast<std::size_t>(n)) != nullptr;
    length += static_cast<std::size_t>(n);
    if (line_end) break;
  }
  return url::utf8_sanitize(std::string_view(buffer.data(), length));
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the browser went away: nothing to do about it
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Closing with unread request bytes makes the kernel reset the connection, and a browser
// may then show an error instead of the answer: end our side first, then drop what the
// client has already sent.
void close_connection(int fd) {
  (void)::shutdown(fd, SHUT_WR);
  char sink[1024];
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  ::close(fd);
}

// Answers one connection; the redirect's query when it ends the flow.
std::optional<std::string> serve(int fd, const std::optional<std::string>& expected_state,
                                 const std::atomic<bool>& cancel, const ListenerTiming& timing) {
  // A client that reads nothing cannot hold the listener: the answer is small, but the
  // send buffer is the client's to fill.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timing.receive_timeout);
  timeval send_timeout{.tv_sec = static_cast<time_t>(std::max<std::int64_t>(seconds.count(), 1)), .tv_usec = 0};
  (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
  const std::string request = read_request(fd, cancel, timing);
  std::optional<std::string> query = redirect_query(first_request_line(request));
  if (query && expected_state && query_state(*query) != *expected_state) query.reset();
  send_all(fd, signin_http_answer(query.has_value()));
  close_connection(fd);
  return query;
}

}  // namespace

void LoopbackSocket::close() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

Result<LoopbackSocket> bind_loopback(std::span<const std::uint16_t> ports) {
  std::expected<std::pair<int, int>, int> fds = std::unexpected(0);
  if (ports.empty()) {
    for (int attempt = 0; attempt < kSystemPortTries; ++attempt) {
      fds = listen_on_both(0);
      if (fds || fds.error() != EADDRINUSE) break;
    }
    if (!fds) return fail(error_from_errno("Yanıt kapısı açılamadı", fds.error()));
  } else {
    for (std::uint16_t port : ports) {
      fds = listen_on_both(port);
      if (fds) break;
    }
    if (!fds) return fail("Yanıt kapısı açılamadı: ayrılmış kapıların hepsi başka bir programda.");
  }
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  const int name_error = ::getsockname(fds->first, reinterpret_cast<sockaddr*>(&bound), &size) != 0 ? errno : 0;
  LoopbackSocket socket(fds->first, fds->second, ntohs(bound.sin_port));
  if (name_error != 0) return fail(os_error_text(name_error));
  for (int fd : socket.fds()) {
    if (fd < 0) continue;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return fail(os_error_text(errno));
  }
  return Result<LoopbackSocket>(std::move(socket));
}

void run_signin_listener(LoopbackSocket socket, std::optional<std::string> expected_state, const CancelFlag& cancel,
                         std::promise<SigninResult> result, ListenerTiming timing) {
  const auto deadline = Clock::now() + timing.life;
  SigninResult outcome = fail("iptal");
  while (!cancel->load()) {
    if (Clock::now() >= deadline) {
      outcome = fail("zaman_asimi");
      break;
    }
    int client = -1;
    for (int fd : socket.fds()) {
      if (fd >= 0 && client < 0) client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0) {
      // Nothing waiting: wait for one, at most one poll interval and never past the life.
      const auto wait = std::min(timing.poll, std::chrono::milliseconds(std::max(milliseconds_left(deadline), 0)));
      (void)wait_readable(socket.fds(), wait);
      continue;
    }
    if (auto query = serve(client, expected_state, *cancel, timing)) {
      outcome = std::move(*query);
      break;
    }
  }
  socket.close();
  result.set_value(std::move(outcome));
}

}  // namespace velinto::commands
