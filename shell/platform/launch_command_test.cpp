/*
 * Tests launch_command on a temporary tree with a script under usr/bin, local/bin, build and
 * data/bin (the last one not executable), plus bin linked to usr/bin. It also checks that relative
 * PATH entries are ignored even when they would find the program.
 */
#include "shell/platform/launch_command.h"

#include <gtest/gtest.h>

#include "shell/testing/temp_folder.h"

namespace velinto::platform {
namespace {

// Writes a small script and sets its mode to owner rwx, or to owner read and write only, so that
// skipping non-executable files can be tested.
void make_program(const std::filesystem::path& file, bool executable) {
  testing::write_text(file, "#!/bin/sh\n");
  using std::filesystem::perms;
  std::filesystem::permissions(file, executable ? perms::owner_all : perms::owner_read | perms::owner_write);
}

TEST(LaunchCommand, BareNameOnlyWhenThePathSearchFindsThisProgram) {
  testing::TempFolder root;
  const auto usr_bin = root / "usr/bin";
  const auto local_bin = root / "local/bin";
  const auto data_bin = root / "data/bin";
  const auto build = root / "build";
  make_program(usr_bin / "velinto", true);
  make_program(local_bin / "velinto", true);
  make_program(data_bin / "velinto", false);
  make_program(build / "velinto", true);
  // bin becomes a directory link to usr/bin, so the search meets the same folder under another
  // name.
  std::filesystem::create_directory_symlink(usr_bin, root / "bin");

  const std::string installed = (usr_bin / "velinto").string();
  struct Case {
    std::string self;
    std::string path;
    std::filesystem::path expected;
  };
  // In the build row, a hit in usr/bin does not count because the program runs from build. In the
  // last row, the program's folder no longer exists, so only the suffix is stripped.
  const Case cases[] = {
      {installed, usr_bin.string(), "velinto"},
      {installed, data_bin.string() + ":" + usr_bin.string(), "velinto"},  // not executable there: skipped
      {installed, (root / "bin").string() + ":" + local_bin.string(), "velinto"},  // a link to the same folder
      {installed + " (deleted)", usr_bin.string(), "velinto"},  // replaced by an upgrade while running
      {installed, local_bin.string() + ":" + usr_bin.string(), installed},  // another program comes first
      {installed, "", installed},
      {installed, (root / "empty").string(), installed},
      {(build / "velinto").string(), usr_bin.string(), build / "velinto"},
      {(root / "gone/velinto").string() + " (deleted)", usr_bin.string(), root / "gone/velinto"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launch_command(c.self, c.path), c.expected) << c.self << " with PATH=" << c.path;
  }
}

TEST(LaunchCommand, RelativePathEntriesAreNeverTrusted) {
  testing::TempFolder root;
  make_program(root / "velinto", true);
  const std::filesystem::path saved = std::filesystem::current_path();
  // With root as the working folder, an empty entry or "." would find the executable there if
  // honoured; each call must still return the absolute path.
  std::filesystem::current_path(root.path());
  const auto self = (root / "velinto").string();
  EXPECT_EQ(launch_command(self, ""), self);
  EXPECT_EQ(launch_command(self, ":."), self);
  EXPECT_EQ(launch_command(self, "."), self);
  // Restores the working folder for later tests; a failed EXPECT does not return early, so this
  // line always runs.
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace velinto::platform
