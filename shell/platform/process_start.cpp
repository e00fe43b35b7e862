/*
 * Works out when this process started on the wall clock. The start time, in clock ticks since
 * boot, is parsed from /proc/self/stat and turned into milliseconds with the kernel's tick rate.
 * Subtracted from the boot-time clock, it gives the process's age, and that age is taken off the
 * current wall-clock time.
 */
#include "shell/platform/process_start.h"

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

namespace velinto::platform {

std::optional<unsigned long long> start_ticks_from_stat(std::string_view stat) {
  // The command name in parentheses may hold spaces and parentheses itself: the fields
  // are counted from after its last closing parenthesis (the state is field 3).
  auto close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  // The start time is field 22 of the stat text. Counting begins at 2, so the first token after
  // the closing parenthesis is counted as field 3, the state.
  constexpr int kStartTimeField = 22;
  int field = 2;
  std::size_t at = 0;
  while (true) {
    // Runs of spaces are skipped, so doubled separators do not shift the field count.
    at = rest.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t end = rest.find(' ', at);
    if (end == std::string_view::npos) end = rest.size();
    if (++field == kStartTimeField) {
      std::string_view digits = rest.substr(at, end - at);
      unsigned long long ticks = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ticks);
      // A field with trailing non-digits, such as "12x", is refused rather than cut down to its
      // leading digits.
      if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
      return ticks;
    }
    at = end;
  }
}

double epoch_ms_now() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::optional<double> process_start_epoch_ms() {
  std::ifstream file("/proc/self/stat");
  std::stringstream text;
  text << file.rdbuf();
  auto ticks = start_ticks_from_stat(text.str());
  long per_second = sysconf(_SC_CLK_TCK);
  timespec since_boot{};
  // CLOCK_BOOTTIME counts from boot, the same base as the start ticks. An empty or unreadable stat
  // file ends here as nothing, because the parser finds no parenthesis in it.
  if (!ticks || per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return std::nullopt;
  const double boot_ms = since_boot.tv_sec * 1000.0 + since_boot.tv_nsec / 1e6;
  const double started_ms = static_cast<double>(*ticks) * 1000.0 / static_cast<double>(per_second);
  // Example: booted 100000 ms ago, started at tick 9000 with 100 ticks per second, so 90000 ms
  // after boot. The process is therefore 10000 ms old, and that is taken from now.
  return epoch_ms_now() - (boot_ms - started_ms);
}

}  // namespace velinto::platform
