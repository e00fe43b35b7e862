// The desktop's folder and save dialogs, and opening a folder in the file manager.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/result.h"

namespace velinto::platform {

// One filter of a save dialog: files ending in "." + extension (any letter case).
struct SaveFilter {
  std::string name;       // shown to the user, e.g. "MD dosyası"
  std::string extension;  // without the dot
};

// Called from worker threads. A dialog is modal to the main window and blocks only the
// calling thread until the user answers; the event loop and other commands go on.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The chosen folder, or nullopt when the user cancels.
  virtual std::optional<std::filesystem::path> choose_folder(const std::string& title,
                                                             const std::optional<std::filesystem::path>& start) = 0;

  // The chosen file path, or nullopt when the user cancels. The dialog starts in its
  // own default folder with `proposed_name` filled in.
  virtual std::optional<std::filesystem::path> choose_save_path(const std::string& title,
                                                                const std::string& proposed_name,
                                                                const std::optional<SaveFilter>& filter) = 0;

  // Opens the folder with the desktop's default handler (the file manager). The error
  // is the system's message with its code.
  virtual Result<void> open_folder(const std::filesystem::path& folder) = 0;
};

}  // namespace velinto::platform
