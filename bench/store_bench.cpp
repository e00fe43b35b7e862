// The notes folder's file commands against plain references, measured side by side in one
// run (interleaved, medians): a deep listing against `find -printf '%s %T@\n'`, and an
// atomic write of 20 KiB against a plain C write + fsync + rename + fsync(folder).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/plain_write.h"
#include "shell/beneath.h"
#include "shell/commands/store.h"
#include "shell/testing/shell_fixture.h"

// Handed to posix_spawnp so find runs with this process's environment, including the PATH used to
// look it up.
extern char** environ;

namespace velinto::commands {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10,000 folders of 2 files each give the 20,000 entries the listing must return, which is checked
// after the comparison.
constexpr int kPageFolders = 10'000;
constexpr int kFilesPerPage = 2;

// Takes the vector by value because sorting reorders it. With an even count this picks the upper
// middle value: for 4 values, index 2.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Wall time of one call on the steady clock, as fractional milliseconds.
double millis(const std::function<void()>& f) {
  const auto started = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// Runs the two side by side, alternating, and prints both medians and their ratio.
void compare(const char* what, int runs, const std::function<void()>& ours, const char* reference_name,
             const std::function<void()>& reference, double goal) {
  ours();
  reference();  // warm both (caches, first allocations)
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(millis(ours));
    b.push_back(millis(reference));
  }
  // A ratio above 1 means ours is slower than the reference. The line is flagged only when the
  // ratio exceeds goal.
  const double ratio = median(a) / median(b);
  std::printf("%-44s ours %9.3f ms   %-32s %9.3f ms   ratio %.2fx (goal <= %.1fx)%s\n", what, median(a),
              reference_name, median(b), ratio, goal, ratio <= goal ? "" : "  ABOVE GOAL");
}

void run_find(const fs::path& folder) {
  const std::string root = folder.string();
  // "\\n" reaches find as a backslash and an n, which find's -printf turns into a newline itself.
  const char* argv[] = {"find", root.c_str(), "-printf", "%s %T@\\n", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // find's output goes to /dev/null, so the walk and formatting are timed without a terminal or
  // pipe.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::perror("find");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The exit status is not inspected. The wait only makes the timing cover the whole child run.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

int run() {
  testing::TempFolder folder;
  OutsideConfig outside;
  outside.notes_folder = folder / "notlar";
  auto shell = testing::make_shell(folder, {.outside = outside});

  for (int i = 0; i < kPageFolders; ++i) {
    for (int d = 0; d < kFilesPerPage; ++d) {
      // Each page folder p<i> under sayfalar gets d0.yjs and d1.yjs, the tree both listings walk.
      testing::write_text(*outside.notes_folder / "sayfalar" / ("p" + std::to_string(i)) / ("d" + std::to_string(d) + ".yjs"),
                          "sayfa");
    }
  }
  std::size_t listed = 0;
  // The count is kept from the last timed run and checked below, so a listing that is fast because
  // it misses files fails the run.
  compare("deep listing, 10,000 page folders x 2 files", 15,
          [&] { listed = depo_listele(*shell, "", true).value().size(); }, "find -printf '%s %T@\\n'",
          [&] { run_find(*outside.notes_folder); }, 1.5);
  if (listed != kPageFolders * kFilesPerPage) {
    std::fprintf(stderr, "listed %zu files\n", listed);
    return 1;
  }

  const std::vector<std::uint8_t> body(20 * 1024, 'y');
  const fs::path plain_folder = folder / "duz";
  fs::create_directories(plain_folder);
  // plain_write takes a folder descriptor, so the reference folder is opened once here, outside
  // the timed calls.
  auto dir = open_folder(plain_folder.c_str()).value();
  compare("atomic write of 20 KiB (depo_yaz)", 200,
          [&] { (void)depo_yaz(*shell, &body, "sayfalar/p1/d1.yjs").value(); }, "C write+fsync+rename+fsync(dir)",
          [&] {
            // The reference replaces the same file every run through the same temporary name, as
            // depo_yaz replaces one page file. Any failure ends the benchmark.
            if (plain_write(dir.get(), "d1.yjs", "d1.yjs.tmp", body.data(), body.size()) != 0) std::exit(1);
          },
          1.2);
  return 0;
}

}  // namespace
}  // namespace velinto::commands

int main() { return velinto::commands::run(); }
