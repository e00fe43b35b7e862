/*
 * Reads and writes the main window's geometry as JSON. parse_window_state parses without
 * exceptions and requires integer width and height that are positive and within ±100000, then
 * raises them to the minimums. It keeps a position only when x and y are both valid, and falls
 * back to defaults for missing or non-boolean flags. serialize_window_state writes the same keys
 * in a fixed order and leaves out x and y unless both are set. load_window_state and
 * save_window_state wrap these around read_file and atomic_write.
 */
#include "shell/window_state.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/atomic_write.h"
#include "shell/read_file.h"

namespace velinto {

namespace {
// Anything larger is a corrupt file, not a screen.
constexpr int kMaxCoordinate = 100000;

// Gives nullopt for a missing key, a float, a string, or a magnitude over kMaxCoordinate, so the
// cast to int below always fits.
std::optional<int> read_int(const nlohmann::json& root, const char* key) {
  auto it = root.find(key);
  if (it == root.end() || !it->is_number_integer()) return std::nullopt;
  // The JSON reader keeps numbers above the signed 64-bit range unsigned; read as signed,
  // 2^64 - 10 would wrap to -10, a plausible position.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > kMaxCoordinate) return std::nullopt;
  auto value = it->get<long long>();
  if (value < -kMaxCoordinate || value > kMaxCoordinate) return std::nullopt;
  return static_cast<int>(value);
}

bool read_bool(const nlohmann::json& root, const char* key, bool fallback) {
  auto it = root.find(key);
  // A non-boolean value such as 1 also gives the fallback.
  return it != root.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
}  // namespace

std::optional<WindowState> parse_window_state(std::string_view text) {
  // Text that fails to parse yields a value that is not an object, so the next line rejects it,
  // and an empty string is rejected the same way.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  auto width = read_int(root, "width");
  auto height = read_int(root, "height");
  // A size of zero or less discards the whole file rather than being raised.
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  WindowState state;
  // A width of 100 becomes 440.
  state.width = std::max(*width, kMinWindowWidth);
  state.height = std::max(*height, kMinWindowHeight);
  state.x = read_int(root, "x");
  state.y = read_int(root, "y");
  // A lone coordinate is dropped along with its partner, so the window manager places the window.
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  state.maximized = read_bool(root, "maximized", false);
  state.fullscreen = read_bool(root, "fullscreen", false);
  state.decorated = read_bool(root, "decorated", true);
  return state;
}

std::string serialize_window_state(const WindowState& state) {
  // ordered_json keeps the keys in insertion order, and dump(2) indents by two spaces.
  nlohmann::ordered_json out;
  out["width"] = state.width;
  out["height"] = state.height;
  if (state.x && state.y) {
    out["x"] = *state.x;
    out["y"] = *state.y;
  }
  out["maximized"] = state.maximized;
  out["fullscreen"] = state.fullscreen;
  out["decorated"] = state.decorated;
  return out.dump(2);
}

std::optional<WindowState> load_window_state(const std::filesystem::path& file) {
  auto text = read_file(file);
  // An unreadable file gives nullopt, just like a malformed one.
  return text ? parse_window_state(*text) : std::nullopt;
}

Result<void> save_window_state(const std::filesystem::path& file, const WindowState& state) {
  return atomic_write(file, serialize_window_state(state));
}

}  // namespace velinto
