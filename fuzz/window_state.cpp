// The saved window geometry, whatever the file holds: a state that is read must be one a
// window can take, and must save and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "shell/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = velinto::parse_window_state(text);
  if (!state) return 0;
  check(state->width >= velinto::kMinWindowWidth && state->height >= velinto::kMinWindowHeight, "at least the minimum");
  check(state->x.has_value() == state->y.has_value(), "a position has both coordinates or none");
  // A position is the file's own number, not one it was wrapped or cut into.
  if (state->x) {
    const auto root = nlohmann::json::parse(text, nullptr, false);
    check(root.at("x").get<double>() == *state->x && root.at("y").get<double>() == *state->y,
          "the position is the file's");
  }
  const auto again = velinto::parse_window_state(velinto::serialize_window_state(*state));
  check(again == state, "a saved state reads back the same");
  return 0;
}
