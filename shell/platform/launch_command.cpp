/*
 * Picks what a launcher entry should run. It strips the " (deleted)" suffix, then walks the
 * colon-separated PATH entries in order, stopping at the first absolute folder that holds an
 * executable with the program's file name.
 */
#include "shell/platform/launch_command.h"

#include <string>
#include <system_error>

namespace velinto::platform {

namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

bool is_executable_file(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  // Any one of the three execute bits is enough.
  return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // Compares file identity, so a linked folder such as bin to usr/bin matches; if that fails (for
  // example, a folder that is gone), the normalised spellings are compared instead.
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::filesystem::path launch_command(std::filesystem::path self, std::string_view path_variable) {
  std::string text = self.string();
  if (text.ends_with(kDeletedMark)) text.resize(text.size() - kDeletedMark.size());
  self = text;
  const auto name = self.filename();
  // A relative path, or one with no file name, is returned unchanged without searching.
  if (!self.is_absolute() || name.empty()) return self;

  while (true) {
    const auto colon = path_variable.find(':');
    const std::filesystem::path folder(path_variable.substr(0, colon));
    // Relative entries (the empty one is the working folder) depend on where the
    // launcher happens to run: never rely on them.
    if (folder.is_absolute() && is_executable_file(folder / name)) {
      // The first hit decides: a program found in another folder would shadow this one, so the
      // full path is kept.
      return same_folder(folder, self.parent_path()) ? name : self;
    }
    if (colon == std::string_view::npos) return self;
    path_variable.remove_prefix(colon + 1);
  }
}

}  // namespace velinto::platform
