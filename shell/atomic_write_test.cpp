#include "shell/atomic_write.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <vector>

#include "shell/random_id.h"
#include "shell/testing/temp_folder.h"

namespace velinto {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

TEST(AtomicWrite, CreatesFoldersReplacesAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const auto target = folder / "agac/alt/ab12.yjs";
  ASSERT_TRUE(atomic_write(target, "ilk").has_value());
  ASSERT_TRUE(atomic_write(target, "ikinci, daha uzun").has_value());
  EXPECT_EQ(read_text(target), "ikinci, daha uzun");
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "ab12.yjs");
  }
  EXPECT_EQ(entries, 1);
}

TEST(AtomicWrite, EmptyAndBinaryContent) {
  TempFolder folder;
  ASSERT_TRUE(atomic_write(folder / "bos", "").has_value());
  EXPECT_EQ(read_text(folder / "bos"), "");
  const std::string binary("\0\xff\x01\n", 4);
  ASSERT_TRUE(atomic_write(folder / "ikili", binary).has_value());
  EXPECT_EQ(read_text(folder / "ikili"), binary);
}

TEST(AtomicWrite, FailureNamesTheSystemError) {
  TempFolder folder;
  write_text(folder / "dosya", "x");
  auto written = atomic_write(folder / "dosya/alt/y", "z");
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(std::regex_search(written.error(), std::regex(R"(\(os error \d+\)$)"))) << written.error();
  EXPECT_EQ(read_text(folder / "dosya"), "x");
}

TEST(AtomicWrite, KeepsTheModeOfTheFileItReplaces) {
  TempFolder folder;
  const mode_t old_umask = ::umask(022);
  for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0666}}) {
    const auto target = folder / "d1.yjs";
    write_text(target, "eski");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(atomic_write(target, "yeni").has_value());
    struct stat info{};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    std::filesystem::remove(target);
  }
  ASSERT_TRUE(atomic_write(folder / "yeni.yjs", "x").has_value());
  struct stat fresh{};
  ASSERT_EQ(::stat((folder / "yeni.yjs").c_str(), &fresh), 0);
  EXPECT_EQ(fresh.st_mode & 07777, 0644u);
  ::umask(old_umask);
}

// The names in `folder`, temporary files included (a listing of the notes hides them).
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// Runs `write` in a child process set up by `prepare` (limits, another user), and
// answers the child's error text; empty when the write succeeded.
std::string write_in_child(const std::function<void()>& prepare, const std::function<Result<void>()>& write) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    prepare();
    auto written = write();
    std::string text = written ? "" : written.error();
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

// Files and folders are made so that an unprivileged user meets the failure even when
// the tests run as root.
void become_unprivileged() {
  if (::geteuid() != 0) return;
  (void)!::setgid(65534);
  (void)!::setuid(65534);
}

// A failed write leaves the target as it was and no temporary file behind, whatever
// step failed: creating the temporary file, writing it (the disk is full), or renaming
// it (which fails for good on this system; writing in place instead could tear the file).
TEST(AtomicWrite, FailuresLeaveTheTargetIntactAndNoTemporaryFile) {
  const std::string big(64 * 1024, 'y');
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> set_up;  // given the folder
    std::function<void()> in_child;
    bool needs_root;
  } cases[] = {
      {"read-only folder", [](const auto& dir) { ::chmod(dir.c_str(), 0555); }, become_unprivileged, false},
      {"full disk",
       [](const auto&) {},
       [] {
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{.rlim_cur = 16 * 1024, .rlim_max = 16 * 1024};
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       false},
      // A shared folder with the sticky bit: the file belongs to someone else, who let
      // everyone write to it, but only its owner may replace it.
      {"rename refused",
       [](const auto& dir) {
         ::chmod(dir.c_str(), 01777);
         ::chmod((dir / "d1.yjs").c_str(), 0666);
       },
       become_unprivileged, true},
  };
  for (const auto& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;  // cannot give the file to someone else
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);  // reachable by the unprivileged child
    const auto dir = folder / "agac";
    write_text(dir / "d1.yjs", "eski");
    c.set_up(dir);
    std::string error = write_in_child(c.in_child, [&] { return atomic_write(dir / "d1.yjs", big); });
    ::chmod(dir.c_str(), 0755);
    EXPECT_TRUE(std::regex_search(error, std::regex(R"(\(os error \d+\)$)"))) << c.name << ": " << error;
    EXPECT_EQ(read_text(dir / "d1.yjs"), "eski") << c.name;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"d1.yjs"}) << c.name;
  }
}

TEST(AtomicWrite, AFolderInThePlaceOfTheTargetFailsAtOnce) {
  TempFolder folder;
  write_text(folder / "d1.yjs/icinde", "x");
  auto written = atomic_write(folder / "d1.yjs", "yeni");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"d1.yjs"});
  EXPECT_EQ(read_text(folder / "d1.yjs/icinde"), "x");
}

TEST(RandomBase36, LengthAndAlphabet) {
  for (std::size_t length : {0u, 1u, 6u, 10u, 12u, 13u, 40u}) {
    std::string id = random_base36(length);
    EXPECT_EQ(id.size(), length);
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-z]*"))) << id;
  }
  EXPECT_NE(random_base36(10), random_base36(10));
}

}  // namespace
}  // namespace velinto
