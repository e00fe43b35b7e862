// The main window's geometry, kept between runs in ".window-state.json".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto {

// Visibility is deliberately not part of it: "--minimized" alone decides that.
struct WindowState {
  int width = 1280;
  int height = 820;
  std::optional<int> x, y;  // absent: let the window manager place the window
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;

  bool operator==(const WindowState&) const = default;
};

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";
inline constexpr int kMinWindowWidth = 440;
inline constexpr int kMinWindowHeight = 520;

// A missing, malformed or implausible file gives nullopt (the defaults apply then).
// Sizes below the minimum are raised to it.
[[nodiscard]] std::optional<WindowState> parse_window_state(std::string_view text);
[[nodiscard]] std::string serialize_window_state(const WindowState& state);

[[nodiscard]] std::optional<WindowState> load_window_state(const std::filesystem::path& file);
[[nodiscard]] Result<void> save_window_state(const std::filesystem::path& file, const WindowState& state);

}  // namespace velinto
