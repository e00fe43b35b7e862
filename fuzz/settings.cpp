// The settings file as read at start-up, whatever it holds. What was read must save and
// read back as the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const velinto::Settings settings = velinto::parse_settings(bytes);
  velinto::fuzz::check(velinto::parse_settings(velinto::serialize_settings(settings)) == settings,
                       "saved settings read back the same");
  return 0;
}
