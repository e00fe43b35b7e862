// Opening paths inside a folder through an open handle of it, following no symbolic link
// at any position of the path. A shared folder may hold links put there by another
// program or user; through them a plain open could read, write or delete outside it.
#pragma once

#include <sys/types.h>

#include <expected>
#include <functional>
#include <string_view>

#include "shell/unique_fd.h"

namespace velinto {

// Opens `relative` beneath the folder `root` with open(2) `flags` (O_CLOEXEC and
// O_NOFOLLOW are added). `relative` is "/"-separated names, none empty, "." or "..".
// A symbolic link at any position fails with ELOOP (or ENOTDIR on the way); a missing
// name with ENOENT. Uses openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or, where
// the kernel lacks it, a walk of one name at a time with O_NOFOLLOW.
[[nodiscard]] std::expected<UniqueFd, int> open_beneath(int root, std::string_view relative, int flags,
                                                        mode_t mode = 0);

// Whether open_beneath may use openat2 (the default, as long as the kernel has it); off,
// it walks the path one name at a time. For tests of the walk.
void use_openat2(bool enabled);

// Opens the folder `relative` beneath `root`, creating each missing folder on the way
// (mode 0777 less the umask). A link or a file where a folder belongs fails (ELOOP,
// ENOTDIR). An empty `relative` opens `root` itself again.
[[nodiscard]] std::expected<UniqueFd, int> make_folders_beneath(int root, std::string_view relative);

// Opens a folder given by its own path (links in that path are the user's choice and are
// followed) for use as the root of the calls above.
[[nodiscard]] std::expected<UniqueFd, int> open_folder(const char* path);

// Calls `visit` with each name in the open folder `dir` but "." and "..", until one call
// answers non-zero; answers that value, 0 when every call did, or the errno value of opening
// the listing. `dir` stays open and its own; the listing reads through a copy of it.
[[nodiscard]] int for_each_name(int dir, const std::function<int(const char* name)>& visit);

// Deletes `name` in the folder `dir` with everything below it when it is a real folder;
// a link, file or anything else is removed itself (a link's target is never touched).
// Returns 0 or an errno value; a missing `name` is ENOENT.
[[nodiscard]] int remove_tree_at(int dir, const char* name);

}  // namespace velinto
