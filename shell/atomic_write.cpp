#include "shell/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "shell/random_id.h"

namespace velinto {

namespace {

constexpr std::array<std::chrono::milliseconds, 5> kRenameWaits{
    std::chrono::milliseconds(40), std::chrono::milliseconds(80), std::chrono::milliseconds(120),
    std::chrono::milliseconds(160), std::chrono::milliseconds(200)};

// Writes everything, repeating partial and interrupted writes.
int write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // "write zero": the file accepts no more bytes
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

// Creates or truncates `path`, writes `bytes`, optionally flushes; 0 or an errno value.
int write_file(const std::filesystem::path& path, std::span<const std::byte> bytes, bool flush) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = write_all(fd, bytes);
  if (err == 0 && flush && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// A rename is durable only once the folder holding the new name is on disk.
void flush_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void> atomic_write(const std::filesystem::path& target, std::span<const std::byte> bytes) {
  std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(os_error_text(ec.value()));
  }

  std::filesystem::path temp = target;
  temp += "." + random_base36(6) + ".tmp";
  if (int err = write_file(temp, bytes, /*flush=*/true); err != 0) return fail(os_error_text(err));

  for (std::size_t attempt = 0; attempt < kRenameWaits.size(); ++attempt) {
    if (::rename(temp.c_str(), target.c_str()) == 0) {
      flush_folder(folder.empty() ? std::filesystem::path(".") : folder);
      return {};
    }
    std::this_thread::sleep_for(kRenameWaits[attempt]);
  }

  int err = write_file(target, bytes, /*flush=*/true);
  ::unlink(temp.c_str());
  if (err != 0) return fail(os_error_text(err));
  return {};
}

}  // namespace velinto
