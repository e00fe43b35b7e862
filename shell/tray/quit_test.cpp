/*
 * Tests the quit handshake and second-launch handling against FakeDesktop. Each expected entry in
 * actions is one recorded desktop call ("eval:" plus the script, "close", "show", "end:0"). Timers
 * wait until fire_timers runs them. Each test builds its shell on the fixture's temporary folder.
 */
#include "shell/tray/quit.h"

#include <gtest/gtest.h>

#include "shell/testing/fake_desktop.h"
#include "shell/testing/shell_fixture.h"
#include "shell/tray/second_launch.h"

namespace velinto::tray {
namespace {

using velinto::testing::FakeDesktop;
using velinto::testing::make_shell;
using velinto::testing::TempFolder;

// The record expected when quit_request runs kCloseScript in the page.
const std::string kEvalClose = "eval:" + std::string(kCloseScript);

class QuitTest : public ::testing::Test {
 protected:
  // Every shell is bound to the fixture's one desktop, so the test's expectations read that
  // desktop's records.
  std::unique_ptr<Shell> shell(bool local = true) {
    auto s = make_shell(folder_, {.local_mode = local});
    s->desktop = &desktop_;
    return s;
  }
  TempFolder folder_;
  FakeDesktop desktop_;
};

TEST_F(QuitTest, ReadyWithoutPendingQuitDoesNothing) {
  auto s = shell();
  kapanmaya_hazir(*s);
  EXPECT_TRUE(desktop_.actions.empty());
  EXPECT_FALSE(s->quitting);
}

TEST_F(QuitTest, PageThatAnswersClosesTheWindowAtOnce) {
  auto s = shell();
  quit_request(*s);
  EXPECT_TRUE(s->quitting);
  EXPECT_EQ(desktop_.actions, std::vector<std::string>{kEvalClose});
  // Exactly one timer is armed, and its delay is kQuitWatchdog.
  ASSERT_EQ(desktop_.timers.size(), 1u);
  EXPECT_EQ(desktop_.timers[0].first, std::chrono::milliseconds(2500));

  kapanmaya_hazir(*s);  // the page flushed
  EXPECT_EQ(desktop_.actions, (std::vector<std::string>{kEvalClose, "close"}));
  desktop_.fire_timers();  // the watchdog finds no window left
  EXPECT_EQ(desktop_.actions.size(), 2u);
}

TEST_F(QuitTest, SilentPageIsClosedByTheWatchdog) {
  auto s = shell();
  quit_request(*s);
  // Firing the timer without calling kapanmaya_hazir plays a page that never answers, so the close
  // comes from the watchdog alone.
  desktop_.fire_timers();
  EXPECT_EQ(desktop_.actions, (std::vector<std::string>{kEvalClose, "close"}));
}

TEST_F(QuitTest, ServerModeClosesWithoutHandshake) {
  auto s = shell(false);
  quit_request(*s);
  EXPECT_EQ(desktop_.actions, std::vector<std::string>{"close"});
  EXPECT_TRUE(desktop_.timers.empty());
  // The handshake command belongs to local mode.
  desktop_.window = true;
  kapanmaya_hazir(*s);
  EXPECT_EQ(desktop_.actions.size(), 1u);
}

TEST_F(QuitTest, NoWindowEndsTheProgramAtOnce) {
  auto s = shell();
  // Without a window the program ends with 0, and no script runs and no timer is armed.
  desktop_.window = false;
  quit_request(*s);
  EXPECT_EQ(desktop_.actions, std::vector<std::string>{"end:0"});
}

TEST_F(QuitTest, SecondLaunchFirstMatchingRuleWins) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> actions;
    bool quitting;
  } cases[] = {
      {{"/usr/bin/velinto"}, {"show"}, false},
      {{"/usr/bin/velinto", "--minimized"}, {}, false},
      {{"/usr/bin/velinto", "--quick-note"},
       {"show", "eval:window.dispatchEvent(new CustomEvent('kavrak:quick-note'))"}, false},
      {{"/usr/bin/velinto", "--minimized", "--quick-note"},
       {"show", "eval:window.dispatchEvent(new CustomEvent('kavrak:quick-note'))"}, false},
      {{"/usr/bin/velinto", "--quick-note", "--quit"}, {kEvalClose}, true},
      {{"/usr/bin/velinto", "--Quit"}, {"show"}, false},
  };
  for (const auto& c : cases) {
    // Each case starts from a new desktop and a new shell, so earlier actions and the quitting
    // flag do not carry over. The cases show that a flag's priority, not its position, decides:
    // "--quick-note" beats "--minimized", "--quit" beats "--quick-note", and "--Quit" matches
    // nothing, so the window is shown.
    desktop_ = FakeDesktop{};
    auto s = shell();
    handle_second_launch(*s, c.args);
    EXPECT_EQ(desktop_.actions, c.actions) << c.args.back();
    EXPECT_EQ(s->quitting, c.quitting) << c.args.back();
  }
}

}  // namespace
}  // namespace velinto::tray
