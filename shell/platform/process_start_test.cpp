/*
 * Checks the stat parser on well-formed, oddly named, double-spaced, cut-short and malformed
 * texts. Also checks that this test process's own start time lies before now and within the last
 * hour.
 */
#include "shell/platform/process_start.h"

#include <gtest/gtest.h>

namespace velinto::platform {
namespace {

TEST(ProcessStart, StartTicksAreTheTwentySecondField) {
  // Each case pairs a stat text with the start ticks expected from it, or nothing when the text
  // must be refused.
  struct Case {
    const char* stat;
    std::optional<unsigned long long> expected;
  } cases[] = {
      {"1234 (velinto) S 1 1234 1234 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 9 0 987654 123 456", 987654},
      // A command name may hold spaces and parentheses.
      {"77 (a) b (c) R 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 42 0 0", 42},
      {"77 (x)  S  1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5", 5},
      {"77 (x) S 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0", std::nullopt},  // cut short
      {"77 (x) S 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12x 0", std::nullopt},
      {"77 x S 1", std::nullopt},
      {"", std::nullopt},
  };
  // The stat text is streamed into a failure message, so a failing case names its own input.
  for (const auto& c : cases) EXPECT_EQ(start_ticks_from_stat(c.stat), c.expected) << c.stat;
}

TEST(ProcessStart, ThisProcessStartedBeforeNowAndNotLongAgo) {
  auto started = process_start_epoch_ms();
  ASSERT_TRUE(started.has_value());
  // Now is read after the start time, so the start may only exceed it by the rounding margin
  // below.
  const double now = epoch_ms_now();
  EXPECT_LE(*started, now + 20);  // 10 ms tick resolution
  EXPECT_GT(*started, now - 3'600'000) << "the test binary started within the hour";
}

}  // namespace
}  // namespace velinto::platform
