// How a launcher entry (the start-at-logon entry) names the running program.
#pragma once

#include <filesystem>
#include <string_view>

namespace velinto::platform {

// `self` is the running program's file as the kernel names it (/proc/self/exe); after a
// package upgrade replaced that file while the program runs, the name ends in " (deleted)".
// Answers the bare file name when a search of `path_variable` (the PATH value) for that
// name finds an executable in `self`'s folder first, so the entry keeps working across
// upgrades and /bin, /usr/bin links; otherwise `self`'s absolute path (without the
// " (deleted)" mark), which runs exactly this build.
[[nodiscard]] std::filesystem::path launch_command(std::filesystem::path self, std::string_view path_variable);

}  // namespace velinto::platform
