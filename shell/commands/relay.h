// The network relay: an HTTP request the page hands to the shell, answered as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/commands/relay_http.h"
#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// `raw_body` is null when the page sent JSON (an empty body then); the three texts are
// the call's headers `yontem`, `adres` and `basliklar` as received. Checks the method,
// the address and the destination, and every header name and value, before anything is
// sent. Any HTTP answer, error statuses included, is a success in the layout of
// relay_answer.h.
[[nodiscard]] Result<std::vector<std::uint8_t>> ag_istek(const Shell& shell, const std::vector<std::uint8_t>* raw_body,
                                                        std::optional<std::string_view> yontem,
                                                        std::optional<std::string_view> adres,
                                                        std::optional<std::string_view> basliklar,
                                                        const RelayLimits& limits = {});

}  // namespace velinto::commands
