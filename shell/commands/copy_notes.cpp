#include "shell/commands/copy_notes.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "shell/beneath.h"
#include "shell/commands/notes_folder.h"
#include "shell/unique_fd.h"

namespace velinto::commands {

namespace {

constexpr std::string_view kRootFilesInCopyOrder[] = {"BENIOKU.txt", "kavrak.json"};

// Copies the regular file `name` of `from_dir` into `to_dir`; 0 or an errno value.
int copy_file_at(int from_dir, int to_dir, const char* name) {
  UniqueFd source(::openat(from_dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!source) return errno;
  struct stat info{};
  if (::fstat(source.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;  // replaced by something else meanwhile: not a file to copy
  UniqueFd target(::openat(to_dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!target) return errno;
  off_t offset = 0;
  while (offset < info.st_size) {
    ssize_t n = ::sendfile(target.get(), source.get(), &offset, static_cast<std::size_t>(info.st_size - offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;  // shrank while copied
  }
  if (::fsync(target.get()) != 0) return errno;
  return ::close(target.release()) == 0 ? 0 : errno;
}

// Copies everything in the open folder `from` into the open folder `to`.
int copy_tree(int from, int to) {
  int err = for_each_name(from, [&](const char* name) {
    struct stat info{};
    if (::fstatat(from, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(info.st_mode)) {
      UniqueFd sub_from(::openat(from, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      auto sub_to = make_folders_beneath(to, name);
      return !sub_from ? errno : !sub_to ? sub_to.error() : copy_tree(sub_from.get(), sub_to->get());
    }
    return S_ISREG(info.st_mode) ? copy_file_at(from, to, name) : 0;
  });
  if (err != 0) return err;
  return ::fsync(to) == 0 ? 0 : errno;
}

}  // namespace

Result<void> copy_notes(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto source = open_folder(from.c_str());
  auto target = open_folder(to.c_str());
  if (!target) return fail(os_error_text(target.error()));
  if (!source) return {};  // nothing there to copy
  for (std::string_view top : kTopFolders) {
    auto top_from = open_beneath(source->get(), top, O_RDONLY | O_DIRECTORY);
    if (!top_from) continue;  // a missing top folder, or a link in its place
    auto top_to = make_folders_beneath(target->get(), top);
    if (!top_to) return fail(os_error_text(top_to.error()));
    if (int err = copy_tree(top_from->get(), top_to->get()); err != 0) return fail(os_error_text(err));
  }
  for (std::string_view file : kRootFilesInCopyOrder) {
    const std::string name(file);
    struct stat info{};
    if (::fstatat(source->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (int err = copy_file_at(source->get(), target->get(), name.c_str()); err != 0) return fail(os_error_text(err));
  }
  // The new folder's own entry lives in its parent.
  if (::fsync(target->get()) != 0) return fail(os_error_text(errno));
  if (auto parent = open_folder(to.parent_path().c_str())) ::fsync(parent->get());
  return {};
}

}  // namespace velinto::commands
