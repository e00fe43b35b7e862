#include "shell/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "shell/beneath.h"
#include "shell/random_id.h"
#include "shell/unique_fd.h"

namespace velinto {

namespace {

constexpr std::array<std::chrono::milliseconds, 5> kRenameWaits{
    std::chrono::milliseconds(40), std::chrono::milliseconds(80), std::chrono::milliseconds(120),
    std::chrono::milliseconds(160), std::chrono::milliseconds(200)};

// A fresh name is drawn when one is taken; more clashes than this mean something else
// is creating names here on purpose.
constexpr int kTemporaryNameTries = 8;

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

// Writes and flushes the temporary file; 0 or an errno value. Closes `fd`.
int fill_temporary(UniqueFd fd, std::span<const std::byte> bytes, const mode_t* keep_mode) {
  int err = 0;
  // The umask may have dropped bits the replaced file had.
  if (keep_mode != nullptr && ::fchmod(fd.get(), *keep_mode) != 0) err = errno;
  if (err == 0) err = write_all(fd.get(), bytes);
  if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
  if (::close(fd.release()) != 0 && err == 0) err = errno;
  return err;
}

int rename_with_retries(int dir, const char* from, const char* to) {
  for (std::size_t attempt = 0;; ++attempt) {
    if (::renameat(dir, from, dir, to) == 0) return 0;
    if (errno != EBUSY || attempt == kRenameWaits.size() - 1) return errno;
    std::this_thread::sleep_for(kRenameWaits[attempt]);
  }
}

}  // namespace

Result<void> atomic_write_at(int dir, std::string_view name, std::span<const std::byte> bytes,
                             std::optional<mode_t> wanted_mode) {
  const std::string target(name);
  struct stat existing{};
  mode_t mode = 0666;
  const bool replaces_file = ::fstatat(dir, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(existing.st_mode);
  if (replaces_file) mode = existing.st_mode & 07777;
  if (wanted_mode) mode = *wanted_mode;
  const bool set_mode = replaces_file || wanted_mode.has_value();

  std::string temp;
  UniqueFd fd;
  for (int i = 0; i < kTemporaryNameTries && !fd; ++i) {
    temp = target + "." + random_base36(6) + ".tmp";
    fd.reset(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd && errno != EEXIST) return fail(os_error_text(errno));
  }
  if (!fd) return fail(os_error_text(EEXIST));

  int err = fill_temporary(std::move(fd), bytes, set_mode ? &mode : nullptr);
  if (err == 0) err = rename_with_retries(dir, temp.c_str(), target.c_str());
  if (err != 0) {
    ::unlinkat(dir, temp.c_str(), 0);
    return fail(os_error_text(err));
  }
  // A rename is durable only once the folder holding the new name is on disk.
  ::fsync(dir);
  return {};
}

Result<void> atomic_write(const std::filesystem::path& target, std::span<const std::byte> bytes) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(os_error_text(ec.value()));
  auto dir = open_folder(folder.c_str());
  if (!dir) return fail(os_error_text(dir.error()));
  return atomic_write_at(dir->get(), target.filename().native(), bytes);
}

}  // namespace velinto
