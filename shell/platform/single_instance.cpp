/*
 * Keeps one running instance per user with a lock file and a Unix socket in a private folder. The
 * launch that wins an exclusive non-blocking flock removes any stale socket, then binds and
 * listens. It keeps both descriptors in a PrimaryInstance. A later launch instead connects, sends
 * its arguments as JSON, closes its write side and waits for "ok". The primary's accept thread
 * reads each message to end of stream, decodes it, acknowledges it and passes it to the callback.
 * Destroying the primary stops that thread, removes the socket and releases the lock.
 */
#include "shell/platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

namespace velinto::platform {

namespace {

// How long a later launch keeps retrying connect when the socket is not there yet or nobody is
// listening on it.
constexpr auto kConnectPatience = std::chrono::seconds(3);
// Out of descriptors or memory: the next launch is only served once some are free again.
constexpr auto kFirstBackOff = std::chrono::milliseconds(50);
// Wait between accept retries: 50, 100, 200, 400, 800 ms, then 1000 ms from then on.
constexpr auto kLongestBackOff = std::chrono::milliseconds(1000);
// 1 MiB cap on one hand-over message, bounding how much read_all buffers for a single peer.
constexpr std::size_t kMaxHandoverBytes = 1 << 20;

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // sun_path must hold the path plus its terminating NUL, so a path too long for it is refused
  // rather than cut.
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into a -1 return instead of a SIGPIPE.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte send with bytes still left counts as failure, so the loop cannot spin.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the peer closes its side; false on error or an oversized message.
bool read_all(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    // With a receive timeout set on the socket, a silent peer makes recv fail with EAGAIN, which
    // ends here as false.
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
    // The cap is checked after each append, so reading stops as soon as the total passes
    // kMaxHandoverBytes.
    if (out.size() > kMaxHandoverBytes) return false;
  }
}

Result<void> ensure_private_folder(const std::filesystem::path& folder) {
  // EEXIST lets an existing folder through to the checks below, which decide whether it can be
  // used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(error_from_errno("tek örnek klasörü oluşturulamadı (" + folder.string() + ")", errno));
  }
  struct stat info{};
  // lstat rather than stat, so a symbolic link in the folder's place is seen as a link and refused
  // by the S_ISDIR test.
  if (::lstat(folder.c_str(), &info) != 0) {
    return fail(error_from_errno("tek örnek klasörü okunamadı (" + folder.string() + ")", errno));
  }
  // In a shared temporary folder another user could have made it first.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
    return fail("tek örnek klasörü güvenli değil: " + folder.string());
  }
  return {};
}

// Shortages that may pass once descriptors or memory are freed, as opposed to a broken socket.
bool is_resource_shortage(int err) { return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM; }

// The running instance may still be between taking the lock and listening: retry.
Result<void> hand_over(const std::filesystem::path& socket_path, const Handover& handover,
                       std::chrono::milliseconds answer_wait) {
  auto address = socket_address(socket_path);
  if (!address) return fail("tek örnek yuvasının yolu çok uzun: " + socket_path.string());
  const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
  int last_error = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(error_from_errno("yuva açılamadı", errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
      // A running instance that accepts no more (hung, or out of descriptors) must not
      // keep this launch waiting for ever.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(answer_wait);
      // Splits answer_wait into whole seconds and microseconds for timeval: 1500 ms gives 1 s and
      // 500000 µs.
      timeval timeout{.tv_sec = static_cast<time_t>(seconds.count()),
                      .tv_usec = static_cast<suseconds_t>((answer_wait - seconds).count() * 1000)};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
      std::string ack;
      // errno is cleared so the timeout test below only sees an error from this exchange; a
      // timed-out send or recv leaves EAGAIN or EWOULDBLOCK.
      errno = 0;
      // SHUT_WR gives the primary the end of stream its read_all waits for. Any answer other than
      // exactly "ok" counts as refused.
      bool sent = send_all(fd, encode_handover(handover)) && ::shutdown(fd, SHUT_WR) == 0 &&
                  read_all(fd, ack) && ack == "ok";
      const bool timed_out = errno == EAGAIN || errno == EWOULDBLOCK;
      ::close(fd);
      // Once connected there is no retry: success, timeout and refusal each end the call.
      if (sent) return {};
      if (timed_out) return fail("çalışan örnek zamanında yanıt vermedi");
      return fail("çalışan örnek devri kabul etmedi");
    }
    last_error = errno;
    ::close(fd);
    // Fixed 50 ms between attempts, so roughly 60 attempts fit in the 3 s patience.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // last_error holds the errno of the final failed connect.
  return fail(error_from_errno("çalışan örneğe ulaşılamadı", last_error));
}

}  // namespace

std::string encode_handover(const Handover& handover) {
  nlohmann::json out{{"args", handover.args}, {"cwd", handover.cwd}};
  // error_handler_t::replace puts the replacement character in place of invalid UTF-8 in args or
  // cwd instead of throwing, so such a path reaches the primary altered.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Handover> decode_handover(std::string_view bytes) {
  // With exceptions off, malformed JSON yields a discarded value, which fails is_object below and
  // gives nullopt.
  auto root = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  auto args = root.find("args");
  auto cwd = root.find("cwd");
  if (args == root.end() || !args->is_array() || cwd == root.end() || !cwd->is_string()) {
    return std::nullopt;
  }
  Handover handover;
  for (const auto& arg : *args) {
    // One non-string argument rejects the whole hand-over; partial argument lists are never
    // returned.
    if (!arg.is_string()) return std::nullopt;
    handover.args.push_back(arg.get<std::string>());
  }
  handover.cwd = cwd->get<std::string>();
  return handover;
}

PrimaryInstance::PrimaryInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {}

// The listening descriptor is closed only after the join, so the thread never uses a closed or
// reused descriptor number. The lock goes last, after the socket file is removed.
PrimaryInstance::~PrimaryInstance() {
  // Wakes the accept loop; it ends on the error.
  stopping_.store(true);
  ::shutdown(listen_fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listen_fd_);
  ::unlink(socket_path_.c_str());
  ::close(lock_fd_);  // releases the lock
}

void PrimaryInstance::listen(std::function<void(Handover)> on_handover) {
  // The thread captures this, so the PrimaryInstance must outlive it; the destructor joins before
  // anything the loop uses is closed.
  thread_ = std::jthread([this, on_handover = std::move(on_handover)] { accept_loop(on_handover); });
}

void PrimaryInstance::accept_loop(std::function<void(Handover)> on_handover) {
  auto back_off = kFirstBackOff;
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      // stopping_ is only checked after a failed accept, so the destructor's shutdown ends the
      // loop here rather than being taken for a broken socket.
      if (stopping_.load()) return;
      // These errors concern one connection or a signal, not the socket, so the loop simply
      // accepts again.
      if (err == EINTR || err == ECONNABORTED || err == EPROTO) continue;
      if (is_resource_shortage(err)) {
        // The waiting launch stays queued; it is served once descriptors are free.
        std::this_thread::sleep_for(back_off);
        back_off = std::min(back_off * 2, kLongestBackOff);
        continue;
      }
      // The socket itself is broken: stop listening, so a later launch is refused at
      // once instead of waiting for an answer that cannot come.
      ::shutdown(listen_fd_, SHUT_RDWR);
      ::unlink(socket_path_.c_str());
      return;
    }
    // A successful accept resets the wait, so a later shortage starts again at 50 ms.
    back_off = kFirstBackOff;
    ucred peer{};
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the connecting process's credentials. A peer of another user id, or one
    // whose credentials cannot be read, is closed unread and unanswered.
    bool same_user = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
                     peer.uid == ::getuid();
    // A slow or silent peer must not hold up the next launch for long.
    timeval timeout{.tv_sec = 2, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string message;
    std::optional<Handover> handover;
    // An oversized message, a read error or timeout, or invalid JSON each leave handover empty.
    // The peer then gets no "ok" and reports a refusal.
    if (same_user && read_all(fd, message)) handover = decode_handover(message);
    if (handover) send_all(fd, "ok");
    ::close(fd);
    // The callback runs after the connection is closed, so the sender is already answered. It runs
    // on the accept thread, so the next launch waits until it returns.
    if (handover) on_handover(std::move(*handover));
  }
}

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& folder, const Handover& handover,
                                            std::chrono::milliseconds answer_wait) {
  // The folder is checked before anything is created in it.
  if (auto made = ensure_private_folder(folder); !made) return fail(made.error());
  const std::filesystem::path lock_path = folder / "instance.lock";
  const std::filesystem::path socket_path = folder / "instance.sock";

  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) return fail(error_from_errno("tek örnek kilidi açılamadı", errno));
  // With LOCK_NB, EWOULDBLOCK means another instance holds the lock, so this launch hands over;
  // any other errno is a real failure.
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(lock_fd);
    if (err != EWOULDBLOCK) return fail(error_from_errno("tek örnek kilidi alınamadı", err));
    if (auto sent = hand_over(socket_path, handover, answer_wait); !sent) return fail(sent.error());
    // A claim with no primary tells the caller it handed over and should exit.
    return InstanceClaim{};
  }

  // We hold the lock, so a socket file left behind is stale.
  ::unlink(socket_path.c_str());
  auto address = socket_address(socket_path);
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!address || listen_fd < 0 ||
      ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::listen(listen_fd, 8) != 0) {
    // With no address the path was too long and errno says nothing about it, so ENAMETOOLONG is
    // reported.
    int err = address ? errno : ENAMETOOLONG;
    if (listen_fd >= 0) ::close(listen_fd);
    ::close(lock_fd);
    return fail(error_from_errno("tek örnek yuvası açılamadı", err));
  }
  return InstanceClaim{std::make_unique<PrimaryInstance>(lock_fd, listen_fd, socket_path)};
}

// XDG_RUNTIME_DIR is used only when set, non-empty and absolute. For example, /run/user/1000 with
// app id a gives /run/user/1000/a. With it unset and uid 1000 the result is /tmp/a-1000, or the
// same name under TMPDIR when that is absolute.
std::filesystem::path instance_folder(const EnvLookup& getenv, std::string_view app_id) {
  if (auto runtime = getenv("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && (*runtime)[0] == '/') {
    return std::filesystem::path(*runtime) / app_id;
  }
  std::string tmp = "/tmp";
  if (auto dir = getenv("TMPDIR"); dir && !dir->empty() && (*dir)[0] == '/') tmp = *dir;
  return std::filesystem::path(tmp) / (std::string(app_id) + "-" + std::to_string(::getuid()));
}

}  // namespace velinto::platform
