// A small HTTP/1.1 server on 127.0.0.1 for tests of code that sends requests: it records
// every request and answers what the test's handler says, one request per connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velinto::testing {

// One request as the server parsed it, recorded before the handler answers.
struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The comparison is exact against the lower-cased names, so the caller must pass a lower-case
  // name. When a header is repeated, the first one wins.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

struct CannedResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::optional<std::string> raw;  // sent as it stands instead of status, headers and body
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<CannedResponse(const ReceivedRequest&)>;

  // The zero-initialized address asks for port 0, so the kernel picks a free port, which
  // getsockname then reads back. Any failure aborts the process. The serving thread starts last,
  // after port_ is set.
  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() {
    ::shutdown(fd_, SHUT_RDWR);  // wakes the accept
    // The thread is joined before close, so accept never runs on a closed descriptor.
    thread_.join();
    ::close(fd_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // Returns a copy taken under the lock, so the caller can read it while the serving thread
  // appends.
  [[nodiscard]] std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Connections are served one at a time on the one thread. When accept fails, as it does after
  // the destructor's shutdown, the loop ends.
  void serve() {
    for (;;) {
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      handle(client);
      ::close(client);
    }
  }

  // Appends what one recv returns, up to 64 KiB. It answers false on end of stream or on error.
  static bool read_more(int fd, std::string& data) {
    char buffer[65536];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  void handle(int fd) {
    std::string data;
    std::size_t head_end;
    // Reading continues until the blank line that ends the head. A connection closed before that
    // is neither recorded nor answered.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more(fd, data)) return;
    }
    ReceivedRequest request;
    std::string_view head(data.data(), head_end);
    // Trace for "POST /v1/x HTTP/1.1": the method is "POST"; once "POST " is removed, the target
    // is "/v1/x". The min guards against a request line that has no space.
    std::string_view line = head.substr(0, head.find("\r\n"));
    request.method = std::string(line.substr(0, line.find(' ')));
    line.remove_prefix(std::min(line.size(), request.method.size() + 1));
    request.target = std::string(line.substr(0, line.find(' ')));
    std::size_t content_length = 0;
    // Each pass takes the text between one CRLF and the next. The first CRLF ends the request
    // line, so fields start on the second line, and lines without a colon are skipped.
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
      const std::size_t next = head.find("\r\n", at + 2);
      std::string_view field = head.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2);
      at = next;
      const std::size_t colon = field.find(':');
      if (colon == std::string_view::npos) continue;
      std::string name(field.substr(0, colon));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string_view value = field.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      // The body's length comes only from Content-Length; without that header the body is just the
      // bytes that arrived together with the head.
      if (name == "content-length") content_length = std::stoul(std::string(value));
      request.headers.emplace_back(std::move(name), std::string(value));
    }
    // Bytes read past the head already belong to the body.
    request.body = data.substr(head_end + 4);
    // A connection that closes early leaves the body short; it is recorded as it is.
    while (request.body.size() < content_length) {
      if (!read_more(fd, request.body)) break;
    }
    {
      // The request is recorded before the handler runs, so requests() already lists it while the
      // handler is working.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const CannedResponse response = handler_(request);
    std::string out;
    if (response.raw) {
      out = *response.raw;
    } else {
      // The reason phrase is always "X". Content-Length is computed from the body, and Connection:
      // close is sent because each connection carries only one request.
      out = "HTTP/1.1 " + std::to_string(response.status) + " X\r\n";
      for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
      out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
      out += response.body;
    }
    std::string_view rest = out;
    while (!rest.empty()) {
      // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE in the test process. send
      // may write only part of the data, hence the loop.
      ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n <= 0) return;  // the client stopped reading
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  Handler handler_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  // The mutex guards only requests_; handler_ is called without holding it.
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace velinto::testing
