#include "shell/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "shell/beneath.h"

#include "shell/unique_fd.h"

namespace velinto {

std::expected<std::string, int> read_open_file(int fd, std::size_t limit, std::size_t size_hint) {
  std::string bytes;
  // One read of the whole file when its size is known; the last read only sees the end.
  std::size_t chunk = std::max<std::size_t>(64 * 1024, std::min(size_hint, limit) + 1);
  for (;;) {
    std::size_t used = bytes.size();
    bytes.resize(used + chunk);
    ssize_t n = ::read(fd, bytes.data() + used, chunk);
    if (n < 0 && errno == EINTR) {
      bytes.resize(used);
      continue;
    }
    if (n < 0) return std::unexpected(errno);
    bytes.resize(used + static_cast<std::size_t>(n));
    if (n == 0) return bytes;
    if (bytes.size() > limit) return std::unexpected(EFBIG);
    chunk = 64 * 1024;
  }
}

std::expected<std::string, int> read_regular_file_beneath(int root, std::string_view relative, std::size_t limit,
                                                          struct stat* status) {
  auto file = open_beneath(root, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file) return std::unexpected(file.error());
  struct stat info{};
  if (::fstat(file->get(), &info) != 0) return std::unexpected(errno);
  if (status != nullptr) *status = info;
  if (S_ISDIR(info.st_mode)) return std::unexpected(EISDIR);
  if (!S_ISREG(info.st_mode)) return std::unexpected(kNotRegularFile);
  if (static_cast<std::uint64_t>(info.st_size) > limit) return std::unexpected(EFBIG);
  return read_open_file(file->get(), limit, static_cast<std::size_t>(info.st_size));
}

std::expected<std::string, int> read_file(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(errno);
  return read_open_file(fd.get());
}

}  // namespace velinto
