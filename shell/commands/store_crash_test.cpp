// A writer killed at any moment leaves the file with one whole content, never a torn or
// empty one, and a listing shows no temporary file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "shell/commands/store.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using velinto::testing::make_shell;
using velinto::testing::read_text;
using velinto::testing::TempFolder;
namespace fs = std::filesystem;

constexpr int kKills = 1000;
constexpr std::string_view kPath = "sayfalar/p1/d1.yjs";

TEST(StoreCrashSafety, KilledWritersLeaveOneWholeContentAndNoVisibleTemporaryFile) {
  TempFolder folder;
  OutsideConfig outside;
  outside.notes_folder = folder / "notlar";
  auto shell = make_shell(folder, {.outside = outside});
  const std::vector<std::uint8_t> small(4 * 1024, 'k'), large(64 * 1024, 'B');
  ASSERT_TRUE(depo_yaz(*shell, &small, kPath).has_value());

  // Kill times spread over a few writes' length, so kills land in every step of one.
  constexpr int kTimed = 10;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimed; ++i) ASSERT_TRUE(depo_yaz(*shell, i % 2 ? &large : &small, kPath).has_value());
  const auto per_write = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started) / kTimed;
  const auto longest_wait = std::clamp(per_write * 3, std::chrono::microseconds(200), std::chrono::microseconds(20'000));

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int64_t> wait(0, longest_wait.count());
  int torn = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (unsigned n = 0;; ++n) (void)depo_yaz(*shell, n % 2 ? &large : &small, kPath);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);

    const std::string content = read_text(outside.notes_folder.value() / kPath);
    const bool whole = content == std::string(small.begin(), small.end()) ||
                       content == std::string(large.begin(), large.end());
    if (!whole) ++torn;
    EXPECT_TRUE(whole) << "kill " << kill << " (seed " << seed << "): " << content.size() << " bytes";
    auto listed = depo_listele(*shell, "", true);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u) << "kill " << kill << " (seed " << seed << ")";
    EXPECT_EQ((*listed)[0].yol, kPath);
    if (torn > 3) break;  // the rest would say the same
  }
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace velinto::commands
