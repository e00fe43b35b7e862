// The main window on GTK: the Desktop the commands see, plus window-state keeping.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

#include "shell/platform/desktop.h"
#include "shell/platform/linux/app_icon.h"
#include "shell/window_state.h"

namespace velinto::platform {

class GtkDesktop final : public Desktop {
 public:
  // Takes a new top-level window holding `view`; sizes and places it from the saved
  // window state (kept in `state_file`), and keeps that state up to date.
  GtkDesktop(GtkWidget* view, std::string title, std::filesystem::path state_file);
  ~GtkDesktop() override;

  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  GtkWidget* window() const { return window_; }
  // The window's icon: by name from the icon theme, or from an image file (a file that
  // cannot be read leaves the default).
  void set_icon(const AppIcon& icon);
  void present_at_start(bool visible);

  // Decides each close request of the window: true lets it close (the program ends),
  // false keeps it (the handler hid it instead). Without one, the window closes.
  void on_close_request(std::function<bool()> handler) { close_request_ = std::move(handler); }

  bool has_main_window() const override { return window_ != nullptr; }
  void show_main_window() override;
  void hide_main_window() override;
  void close_main_window() override;
  void show_notice(const std::string& caption, const std::string& text) override;
  void evaluate_in_main_window(const std::string& script) override;
  void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
  void end_program(int code) override;

  int exit_code() const { return exit_code_; }

 private:
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  void save_state();

  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  std::filesystem::path state_file_;
  WindowState state_;
  std::function<bool()> close_request_;
  int exit_code_ = 0;
};

}  // namespace velinto::platform
