// The window and event loop as the shell's commands and handlers see them.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace velinto::platform {

// Implemented by the GTK layer and by fakes in tests. Every member is called on the
// main thread (the event loop's), and only there.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Whether the window labelled "main" still exists.
  virtual bool has_main_window() const = 0;
  // Un-minimises, shows and focuses the main window, in that order; failures ignored.
  virtual void show_main_window() = 0;
  // Hides the main window; the page keeps running.
  virtual void hide_main_window() = 0;
  // Asks the main window to close; the close request handler decides what happens.
  virtual void close_main_window() = 0;
  // An information message box, kept above other windows, that does not hold up the
  // event loop while it is open.
  virtual void show_notice(const std::string& caption, const std::string& text) = 0;
  // Evaluates a script in the main window's page; failures are ignored.
  virtual void evaluate_in_main_window(const std::string& script) = 0;
  // Runs `task` on the main thread after `delay`.
  virtual void run_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void end_program(int code) = 0;
};

}  // namespace velinto::platform
