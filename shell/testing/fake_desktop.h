// A Desktop that records what the shell asked of the window.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform/desktop.h"

namespace velinto::testing {

class FakeDesktop final : public platform::Desktop {
 public:
  bool window = true;
  // "show", "hide", "close", "eval:<script>", "end:<code>", "notice:<caption>|<text>"
  std::vector<std::string> actions;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;

  bool has_main_window() const override { return window; }
  void show_main_window() override { actions.push_back("show"); }
  void hide_main_window() override { actions.push_back("hide"); }
  void show_notice(const std::string& caption, const std::string& text) override {
    actions.push_back("notice:" + caption + "|" + text);
  }
  void close_main_window() override {
    actions.push_back("close");
    window = false;
  }
  void evaluate_in_main_window(const std::string& script) override { actions.push_back("eval:" + script); }
  void run_later(std::chrono::milliseconds delay, std::function<void()> task) override {
    timers.emplace_back(delay, std::move(task));
  }
  void end_program(int code) override { actions.push_back("end:" + std::to_string(code)); }

  // Fires every pending timer, as the event loop would once their time has come.
  void fire_timers() {
    auto pending = std::move(timers);
    timers.clear();
    for (auto& [delay, task] : pending) task();
  }
};

}  // namespace velinto::testing
