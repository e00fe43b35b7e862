#include "shell/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace velinto {

namespace {

// Set once openat2 answers ENOSYS (an old kernel, or a sandbox's filter that hides it);
// the walk serves from then on. Any other failure, EPERM included, belongs to the path
// being opened (O_NOATIME on another user's file, a security module's refusal) and says
// nothing about the call, so it never switches.
std::atomic<bool> g_openat2_missing{false};

std::expected<UniqueFd, int> fd_or_errno(int fd) {
  if (fd < 0) return std::unexpected(errno);
  return UniqueFd(fd);
}

int try_openat2(int root, const std::string& relative, int flags, mode_t mode) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  for (;;) {
    long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // EAGAIN: a rename raced the lookup; the kernel asks for another try.
    if (errno == EINTR || errno == EAGAIN) continue;
    if (errno == ENOSYS) g_openat2_missing.store(true);
    return -1;
  }
#else
  (void)root, (void)relative, (void)flags, (void)mode;
  errno = ENOSYS;
  g_openat2_missing.store(true);
  return -1;
#endif
}

// A link opened with O_NOFOLLOW | O_DIRECTORY fails with ENOTDIR; report it as openat2
// does (ELOOP), so a link is never taken for a missing file.
int open_no_link(int at, const char* name, int flags, mode_t mode) {
  int fd = ::openat(at, name, flags, mode);
  if (fd >= 0 || errno != ENOTDIR) return fd;
  struct stat info{};
  if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    errno = ELOOP;
  } else {
    errno = ENOTDIR;
  }
  return -1;
}

// One name at a time: every folder on the way with O_NOFOLLOW, then the last name.
int walk_open(int root, std::string_view relative, int flags, mode_t mode) {
  UniqueFd dir;
  int at = root;
  for (;;) {
    std::size_t slash = relative.find('/');
    std::string name(relative.substr(0, slash));
    if (slash == std::string_view::npos) return open_no_link(at, name.c_str(), flags, mode);
    int next = open_no_link(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (next < 0) return -1;
    dir.reset(next);
    at = next;
    relative.remove_prefix(slash + 1);
  }
}

bool is_plain_relative(std::string_view relative) {
  if (relative.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = relative.find('/', start);
    std::string_view name = relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (name.empty() || name == "." || name == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

void use_openat2(bool enabled) { g_openat2_missing.store(!enabled); }

std::expected<UniqueFd, int> open_beneath(int root, std::string_view relative, int flags, mode_t mode) {
  if (!is_plain_relative(relative)) return std::unexpected(EINVAL);
  flags |= O_CLOEXEC | O_NOFOLLOW;
  if (!g_openat2_missing.load(std::memory_order_relaxed)) {
    int fd = try_openat2(root, std::string(relative), flags, mode);
    if (fd >= 0 || !g_openat2_missing.load()) return fd_or_errno(fd);
  }
  return fd_or_errno(walk_open(root, relative, flags, mode));
}

std::expected<UniqueFd, int> make_folders_beneath(int root, std::string_view relative) {
  UniqueFd dir(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!dir) return std::unexpected(errno);
  while (!relative.empty()) {
    std::size_t slash = relative.find('/');
    std::string name(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (name.empty() || name == "." || name == "..") return std::unexpected(EINVAL);
    if (::mkdirat(dir.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(errno);
    int next = open_no_link(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (next < 0) return std::unexpected(errno);
    dir.reset(next);
  }
  return dir;
}

std::expected<UniqueFd, int> open_folder(const char* path) {
  return fd_or_errno(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int for_each_name(int dir, const std::function<int(const char* name)>& visit) {
  int listing_fd = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0) return errno;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    int err = errno;
    ::close(listing_fd);
    return err;
  }
  int err = 0;
  while (dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if ((err = visit(entry->d_name)) != 0) break;
  }
  ::closedir(listing);
  return err;
}

int remove_tree_at(int dir, const char* name) {
  struct stat info{};
  if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ::unlinkat(dir, name, 0) == 0 ? 0 : errno;

  UniqueFd folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return errno;
  int err = for_each_name(folder.get(), [&](const char* child) {
    int child_err = remove_tree_at(folder.get(), child);
    return child_err == ENOENT ? 0 : child_err;  // went away meanwhile
  });
  if (err != 0) return err;
  return ::unlinkat(dir, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace velinto
