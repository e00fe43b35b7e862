// Folder and save dialogs on GTK, and opening a folder through GIO.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <functional>

#include "shell/platform/file_dialogs.h"

namespace velinto::platform {

class GtkFileDialogs final : public FileDialogs {
 public:
  // `parent` returns the main window, or null when it is gone (dialogs then float free).
  explicit GtkFileDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  std::optional<std::filesystem::path> choose_folder(const std::string& title,
                                                     const std::optional<std::filesystem::path>& start) override;
  std::optional<std::filesystem::path> choose_save_path(const std::string& title, const std::string& proposed_name,
                                                        const std::optional<SaveFilter>& filter) override;
  Result<void> open_folder(const std::filesystem::path& folder) override;

  // Called once the event loop has ended: dialogs still waiting for it answer "cancelled".
  void event_loop_ended();

 private:
  template <class T>
  T on_main_thread_and_wait(std::function<T()> work);

  std::function<GtkWindow*()> parent_;
  std::atomic<bool> loop_ended_{false};
};

}  // namespace velinto::platform
