// File dialogs that answer as a user would: a prepared choice, or cancel.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/file_dialogs.h"

namespace velinto::testing {

class FakeFileDialogs final : public platform::FileDialogs {
 public:
  std::optional<std::filesystem::path> answer;  // nullopt: the user cancels
  Result<void> open_result;                     // what opening a folder answers

  // What the shell asked.
  std::vector<std::string> titles;
  std::optional<std::filesystem::path> last_start;
  std::string last_proposed_name;
  std::optional<platform::SaveFilter> last_filter;
  std::vector<std::filesystem::path> opened;

  std::optional<std::filesystem::path> choose_folder(const std::string& title,
                                                     const std::optional<std::filesystem::path>& start) override {
    titles.push_back(title);
    last_start = start;
    return answer;
  }
  std::optional<std::filesystem::path> choose_save_path(const std::string& title, const std::string& proposed_name,
                                                        const std::optional<platform::SaveFilter>& filter) override {
    titles.push_back(title);
    last_proposed_name = proposed_name;
    last_filter = filter;
    return answer;
  }
  Result<void> open_folder(const std::filesystem::path& folder) override {
    opened.push_back(folder);
    return open_result;
  }
};

}  // namespace velinto::testing
