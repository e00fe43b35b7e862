// When this process started, on the wall clock, for timing the start-up from its very beginning.
#pragma once

#include <optional>
#include <string_view>

namespace velinto::platform {

// Milliseconds since the Unix epoch at which this process started (10 ms resolution: the
// kernel counts clock ticks); nothing when the process's facts cannot be read.
[[nodiscard]] std::optional<double> process_start_epoch_ms();

// The start time field of a /proc/<pid>/stat text, in clock ticks since boot.
[[nodiscard]] std::optional<unsigned long long> start_ticks_from_stat(std::string_view stat);

// Now, in milliseconds since the Unix epoch.
[[nodiscard]] double epoch_ms_now();

}  // namespace velinto::platform
