#include "shell/beneath.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "shell/testing/temp_folder.h"

namespace velinto {
namespace {

// Makes every later openat2 of this process fail with `err`, as a sandbox's filter or an
// old kernel would; other system calls pass. For the child process of a death test only.
bool refuse_openat2_with(int err) {
#ifdef SYS_openat2
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{.len = static_cast<unsigned short>(std::size(rules)), .filter = rules};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  (void)err;
  return false;
#endif
}

class BeneathTest : public ::testing::Test {
 protected:
  BeneathTest() { testing::write_text(folder_ / "agac/d1.yjs", "x"); }

  // Opens agac/d1.yjs twice in a forked child whose openat2 fails with `err`; the child exits
  // with 0 when both opens answered `expected` (0 for success), else with a code naming
  // the first that did not.
  void expect_in_child(int err, int expected) {
    const std::string root = folder_.path().string();
    EXPECT_EXIT(
        {
          if (!refuse_openat2_with(err)) ::_exit(9);
          auto dir = open_folder(root.c_str());
          if (!dir) ::_exit(8);
          for (int attempt = 1; attempt <= 2; ++attempt) {
            auto file = open_beneath(dir->get(), "agac/d1.yjs", O_RDONLY);
            const int got = file ? 0 : file.error();
            if (got != expected) ::_exit(attempt);
          }
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }

  testing::TempFolder folder_;
};

// A refusal of one path is that path's answer: it must not send every later open down the
// slower walk, nor turn the refusal into a success there.
TEST_F(BeneathTest, AnEpermFromOpenat2StaysTheAnswerAndChangesNothingAfter) {
  expect_in_child(EPERM, EPERM);
  expect_in_child(EACCES, EACCES);
}

TEST_F(BeneathTest, WithoutOpenat2TheWalkOpensEveryPath) { expect_in_child(ENOSYS, 0); }

}  // namespace
}  // namespace velinto
