/*
 * Tests for the tray side of the shell: the quick-note shortcut text, its registration and menu
 * label, the tray menu layout, the menu item handlers and what a window close request does. Fakes
 * for global shortcuts, tray checkmarks and autostart record every call or return a preset answer.
 * `TrayTest` builds each shell over a temporary folder and points it at a `FakeDesktop`, so a test
 * reads its results from the desktop's recorded actions and timers and from the settings file on
 * disk.
 */
#include "shell/tray/tray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "shell/testing/fake_desktop.h"
#include "shell/testing/shell_fixture.h"
#include "shell/tray/quit.h"

namespace velinto::tray {
namespace {

using velinto::testing::FakeDesktop;
using velinto::testing::make_shell;
using velinto::testing::read_text;
using velinto::testing::ShellOptions;
using velinto::testing::TempFolder;
using velinto::testing::write_text;

// Records each accelerator passed to `bind`, keeps only the latest press callback and returns
// `answer` for every call, so one case can make registration succeed or fail.
class FakeShortcuts final : public platform::GlobalShortcuts {
 public:
  Result<void> answer;
  std::vector<std::string> bound;
  std::function<void()> on_press;
  Result<void> bind(const std::string& accelerator, std::function<void()> press) override {
    bound.push_back(accelerator);
    on_press = std::move(press);
    return answer;
  }
};

// Appends each `set_checked` call in order. A test can then tell whether a handler put a checkmark
// back, and to which value.
class FakeChecks final : public platform::TrayChecks {
 public:
  std::vector<std::pair<std::string, bool>> set;
  void set_checked(std::string_view id, bool checked) override { set.emplace_back(std::string(id), checked); }
};

// Autostart that starts off. With `fails` set, `enable` and `disable` return an error and leave
// `state` unchanged, as a refused OS call would.
class FakeAutostart final : public platform::Autostart {
 public:
  std::optional<bool> state = false;
  bool fails = false;
  std::optional<bool> enabled() const override { return state; }
  Result<void> enable() override {
    if (fails) return fail("denied (os error 13)");
    state = true;
    return {};
  }
  Result<void> disable() override {
    if (fails) return fail("denied (os error 13)");
    state = false;
    return {};
  }
};

TEST(Shortcut, ConfiguredTextAndLabels) {
  // An empty settings value gives the default accelerator. Surrounding spaces are trimmed, and
  // text that is only blank means no shortcut at all.
  EXPECT_EQ(configured_shortcut({}), "Ctrl+Alt+N");
  EXPECT_EQ(configured_shortcut({.quick_note_shortcut = "  Ctrl+Shift+K "}), "Ctrl+Shift+K");
  EXPECT_EQ(configured_shortcut({.quick_note_shortcut = "   "}), std::nullopt);

  struct Case {
    std::optional<std::string> shortcut;
    Result<void> answer;
    ShortcutOutcome outcome;
    std::string label, out, err;
  } cases[] = {
      {std::nullopt, {}, ShortcutOutcome::kNone, "Hızlı not", "", ""},
      {"Ctrl+Alt+N", {}, ShortcutOutcome::kRegistered, "Hızlı not\tCtrl+Alt+N",
       "[kabuk] hızlı not kısayolu kaydedildi: Ctrl+Alt+N\n", ""},
      {"Ctrl+Alt+N", fail("tuşlar başka bir programda kayıtlı"), ShortcutOutcome::kFailed,
       "Hızlı not (kısayol başka bir programda)", "",
       "[kabuk] hızlı not kısayolu kaydedilemedi (Ctrl+Alt+N): tuşlar başka bir programda kayıtlı\n"},
      {"Ctrl+Kedi", {}, ShortcutOutcome::kFailed, "Hızlı not (kısayol başka bir programda)", "",
       "[kabuk] hızlı not kısayolu kaydedilemedi (Ctrl+Kedi): bilinmeyen tuş: kedi\n"},
  };
  // The "Ctrl+Kedi" case fails even though the fake's answer is success, so that refusal comes
  // from the accelerator text and not from `bind`. Only a bind failure or a bad key moves the
  // label to its "other program" form.
  for (const auto& c : cases) {
    FakeShortcuts shortcuts;
    shortcuts.answer = c.answer;
    std::ostringstream out, err;
    // The press callback is never fired here, so an empty one is enough.
    auto outcome = register_quick_note_shortcut(c.shortcut, shortcuts, [] {}, out, err);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(quick_note_label(outcome, c.shortcut), c.label);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(TrayMenu, ItemsInOrderWithTheirStates) {
  using Kind = MenuItem::Kind;
  // Default settings with an autostart state that could not be read (nullopt): close-to-tray shows
  // checked, and autostart shows unchecked.
  auto menu = tray_menu("Hızlı not", {}, std::nullopt);
  std::vector<MenuItem> expected{
      {"open", Kind::kItem, "Pencereyi aç", false},
      {"quick-note", Kind::kItem, "Hızlı not", false},
      {"", Kind::kSeparator, "", false},
      {"close-to-tray", Kind::kCheck, "Kapatınca tepside çalışmaya devam et", true},
      {"autostart", Kind::kCheck, "Oturum açılınca başlat", false},
      {"", Kind::kSeparator, "", false},
      {"quit", Kind::kItem, "Çıkış", false},
  };
  EXPECT_EQ(menu, expected);
  // Indexes 3 and 4 are the two check items in the layout above. Each follows its own input:
  // close-to-tray from the settings, autostart from the state passed in.
  auto other = tray_menu("x", {.close_to_tray = false}, true);
  EXPECT_FALSE(other[3].checked);
  EXPECT_TRUE(other[4].checked);
}

class TrayTest : public ::testing::Test {
 protected:
  // Every shell made here shares the fixture's fake desktop, so one test can compare the actions
  // of several shells in a single list.
  std::unique_ptr<Shell> shell(ShellOptions options = {}) {
    auto s = make_shell(folder_, std::move(options));
    s->desktop = &desktop_;
    return s;
  }
  std::string settings_text() { return read_text(folder_ / "config/ayarlar.json"); }
  TempFolder folder_;
  FakeDesktop desktop_;
  FakeChecks checks_;
  FakeAutostart autostart_;
};

TEST_F(TrayTest, CloseToTrayItemSavesOrPutsTheCheckBack) {
  auto s = shell();
  // A successful save writes only the changed key and leaves the checkmark alone, since the menu
  // already shows the new state.
  on_menu_item(*s, "close-to-tray", false, checks_, autostart_);
  EXPECT_EQ(settings_text(), "{\n  \"closeToTray\": false\n}");
  EXPECT_TRUE(checks_.set.empty());

  // A plain file named "blocked" makes "blocked/ayarlar.json" impossible to write. The save fails,
  // and the handler puts the check back to its previous value, true.
  write_text(folder_ / "blocked", "x");
  auto unsaved = std::make_unique<Shell>(folder_ / "blocked/ayarlar.json", Settings{});
  on_menu_item(*unsaved, "close-to-tray", false, checks_, autostart_);
  EXPECT_EQ(checks_.set, (std::vector<std::pair<std::string, bool>>{{"close-to-tray", true}}));
}

TEST_F(TrayTest, AutostartItemFollowsTheCheckOrPutsItBack) {
  auto s = shell();
  on_menu_item(*s, "autostart", true, checks_, autostart_);
  EXPECT_EQ(autostart_.state, true);
  on_menu_item(*s, "autostart", std::nullopt, checks_, autostart_);  // unreadable: off
  EXPECT_EQ(autostart_.state, false);
  // Successful autostart changes need no checkmark correction.
  EXPECT_TRUE(checks_.set.empty());
  autostart_.fails = true;
  on_menu_item(*s, "autostart", true, checks_, autostart_);
  on_menu_item(*s, "autostart", false, checks_, autostart_);
  // Each refused change puts back the opposite of what was asked: the request for true is reverted
  // to false, and the request for false to true.
  EXPECT_EQ(checks_.set, (std::vector<std::pair<std::string, bool>>{{"autostart", false}, {"autostart", true}}));
}

TEST_F(TrayTest, OpenQuickNoteQuitAndUnknownItems) {
  auto s = shell();
  on_menu_item(*s, "open", std::nullopt, checks_, autostart_);
  on_menu_item(*s, "nothing", std::nullopt, checks_, autostart_);
  on_menu_item(*s, "quick-note", std::nullopt, checks_, autostart_);
  // The three calls together give two window shows and one script that raises the quick-note event
  // in the page. The unknown id throws nothing.
  EXPECT_EQ(desktop_.actions, (std::vector<std::string>{
                                  "show", "show", "eval:window.dispatchEvent(new CustomEvent('kavrak:quick-note'))"}));
  on_menu_item(*s, "quit", std::nullopt, checks_, autostart_);
  // Quit only sets the shell's quitting flag, which later close requests read.
  EXPECT_TRUE(s->quitting);
}

TEST_F(TrayTest, FirstCloseHidesAndShowsTheNoticeOnce) {
  auto s = shell();
  // A false return keeps the window. The first close hides it, shows the notice and records in
  // settings that the hint was shown. The second close only hides.
  EXPECT_FALSE(on_close_request(*s, std::string("Ctrl+Alt+N"), true));
  EXPECT_FALSE(on_close_request(*s, std::string("Ctrl+Alt+N"), true));
  const std::string notice =
      "notice:Velinto|Velinto kapanmadı: saatin yanındaki simgede çalışmaya devam ediyor. Böylece hızlı not "
      "kısayolu (Ctrl+Alt+N) her yerden çalışır.\n\nTamamen kapatmak ya da bu davranışı değiştirmek için o "
      "simgeye sağ tıkla.";
  EXPECT_EQ(desktop_.actions, (std::vector<std::string>{"hide", notice, "hide"}));
  EXPECT_EQ(settings_text(), "{\n  \"trayHintShown\": true\n}");
}

TEST_F(TrayTest, NoticeWithoutShortcutHasNoShortcutSentence) {
  // Without a shortcut, the notice drops the sentence about the shortcut working everywhere and
  // keeps the other two.
  EXPECT_EQ(close_to_tray_notice("Velinto", std::nullopt),
            "Velinto kapanmadı: saatin yanındaki simgede çalışmaya devam ediyor.\n\nTamamen kapatmak ya da bu "
            "davranışı değiştirmek için o simgeye sağ tıkla.");
}

TEST_F(TrayTest, OutsideConfigurationHidesWithoutNoticeOrWrite) {
  OutsideConfig outside;
  outside.notes_folder = folder_ / "notlar";
  auto s = shell({.outside = outside});
  // With an outside configuration the close still hides into the tray. No notice is shown and no
  // settings file is created.
  EXPECT_FALSE(on_close_request(*s, std::nullopt, true));
  EXPECT_EQ(desktop_.actions, std::vector<std::string>{"hide"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "config/ayarlar.json"));
}

// A true return lets the window close at once. This happens while quitting, and in server mode
// (`local_mode` false) when close-to-tray is off or no tray is shown. No desktop action is
// recorded in any of these cases.
TEST_F(TrayTest, CloseGoesAheadWhileQuittingAndInServerModeWithCloseToTrayOff) {
  auto quitting = shell();
  quitting->quitting = true;
  EXPECT_TRUE(on_close_request(*quitting, std::nullopt, true));
  auto server = shell({.local_mode = false, .settings = {.close_to_tray = false}});
  EXPECT_TRUE(on_close_request(*server, std::nullopt, true));
  auto server_without_tray = shell({.local_mode = false});
  EXPECT_TRUE(on_close_request(*server_without_tray, std::string("Ctrl+Alt+N"), false));
  EXPECT_TRUE(desktop_.actions.empty());
}

// Edits inside the page's save delay survive: the close runs the quit handshake, and the
// window goes only when the page has flushed (or the watchdog fires). So it goes with
// close-to-tray off, and without a tray icon to hide into (no notice then, and nothing
// written to the settings).
TEST_F(TrayTest, CloseThatQuitsFlushesThePageFirst) {
  // The flush is the page script `kCloseScript`, seen by the fake desktop as an eval action.
  const std::string flush = "eval:" + std::string(kCloseScript);
  struct Case {
    const char* name;
    std::optional<bool> close_to_tray;
    bool tray_shown;
  };
  for (const Case& c : {Case{"close-to-tray off", false, true}, Case{"no tray", std::nullopt, false},
                        Case{"no tray, close-to-tray on", true, false}})
  for (bool page_answers : {true, false}) {
    SCOPED_TRACE(std::string(c.name) + (page_answers ? ", page answers" : ", watchdog"));
    // Each pass gets a fresh desktop, so the action and timer lists start empty.
    desktop_ = FakeDesktop{};
    auto s = shell({.settings = {.close_to_tray = c.close_to_tray}});
    // In local mode these closes do not go ahead at once. They set quitting, send the flush script
    // and arm one `kQuitWatchdog` timer.
    EXPECT_FALSE(on_close_request(*s, std::string("Ctrl+Alt+N"), c.tray_shown)) << page_answers;
    EXPECT_EQ(settings_text().find("trayHintShown"), std::string::npos);
    EXPECT_TRUE(s->quitting);
    EXPECT_EQ(desktop_.actions, std::vector<std::string>{flush}) << page_answers;
    ASSERT_EQ(desktop_.timers.size(), 1u);
    EXPECT_EQ(desktop_.timers[0].first, kQuitWatchdog);
    // `kapanmaya_hazir` stands for the page reporting that it has flushed. Firing the timers
    // stands for the page never answering. Either path ends in one "close" action.
    if (page_answers) {
      kapanmaya_hazir(*s);
    } else {
      desktop_.fire_timers();
    }
    EXPECT_EQ(desktop_.actions, (std::vector<std::string>{flush, "close"})) << page_answers;
    // The second close request, from that close, goes ahead.
    EXPECT_TRUE(on_close_request(*s, std::nullopt, true));
  }
}

TEST_F(TrayTest, FailedHintSaveStillShowsTheNoticeAndItMayComeAgain) {
  write_text(folder_ / "blocked", "x");
  // Built directly over the unwritable path, so `app_name` and the desktop are set by hand, where
  // `shell()` would set them for the other tests.
  auto s = std::make_unique<Shell>(folder_ / "blocked/ayarlar.json", Settings{});
  s->app_name = "Velinto";
  s->desktop = &desktop_;
  EXPECT_FALSE(on_close_request(*s, std::nullopt, true));
  EXPECT_FALSE(on_close_request(*s, std::nullopt, true));
  // Since recording the hint fails, neither close marks it as shown, and the notice appears on
  // both.
  EXPECT_EQ(std::count_if(desktop_.actions.begin(), desktop_.actions.end(), [](const auto& a) { return a.starts_with("notice:"); }), 2);
}

}  // namespace
}  // namespace velinto::tray
