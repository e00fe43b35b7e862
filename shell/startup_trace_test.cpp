/*
 * Tests the rounding of trace lines, the acceptance rules for page reports, and that the page
 * script and the parser agree on the channel, the mark names and the milestone names.
 */
#include "shell/startup_trace.h"

#include <gtest/gtest.h>

namespace velinto {
namespace {

TEST(StartupTrace, LineGivesWholeMillisecondsSinceStart) {
  struct Case {
    double start, at;
    const char* expected;
  } cases[] = {
      {1'000'000.0, 1'000'412.4, "startup-trace window-created 412 ms"},
      {1'000'000.0, 1'000'412.6, "startup-trace window-created 413 ms"},
      {1'765'000'000'000.25, 1'765'000'000'000.25, "startup-trace window-created 0 ms"},
  };
  // The third case has equal times, so even with an epoch-sized start the line shows 0 ms.
  for (const auto& c : cases) EXPECT_EQ(startup_trace_line(kWindowCreated, c.start, c.at), c.expected);
}

TEST(StartupTrace, PageReportsAreTakenOnlyForTheKnownMilestones) {
  struct Case {
    const char* message;
    std::optional<std::pair<std::string, double>> expected;
  } cases[] = {
      {"dom-content-loaded 1765000123456.5", std::pair{"dom-content-loaded", 1765000123456.5}},
      {"tree-shown 1765000123999", std::pair{"tree-shown", 1765000123999.0}},
      {"tree-merged 1765000123900", std::pair{"tree-merged", 1765000123900.0}},
      {"tree-invented 1765000123900", std::nullopt},  // a mark the page made up is not printed
      {"page-editable 1765000124000.125", std::pair{"page-editable", 1765000124000.125}},
      {"window-created 1765000124000", std::nullopt},  // the shell's own, not the page's
      {"page-editable\n1765000124000", std::nullopt},
      {"page-editable 17650001240x", std::nullopt},
      {"page-editable ", std::nullopt},
      {"page-editable 1 2", std::nullopt},
      {"page-editable Infinity", std::nullopt},
      {"page-editable nan", std::nullopt},
      {"tree-shown\x1b[2J 1", std::nullopt},
      {"", std::nullopt},
  };
  // Name and time are compared only for accepted reports; ASSERT stops at the first case whose
  // acceptance differs.
  for (const auto& c : cases) {
    auto parsed = parse_page_milestone(c.message);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.message;
    if (!parsed) continue;
    EXPECT_EQ(parsed->name, c.expected->first) << c.message;
    EXPECT_DOUBLE_EQ(parsed->at_epoch_ms, c.expected->second) << c.message;
  }
}

TEST(StartupTrace, PageScriptReportsEveryPageMilestoneOnItsChannel) {
  const std::string_view script = kStartupTracePageScript;
  // The script must look up the same handler name the shell registers as kStartupTraceChannel.
  EXPECT_NE(script.find(std::string("messageHandlers.") + std::string(kStartupTraceChannel)), std::string::npos);
  EXPECT_NE(script.find("'velinto:agac-gosterildi'"), std::string::npos);
  EXPECT_NE(script.find("'velinto:iz:'"), std::string::npos);
  for (const char* milestone : {"dom-content-loaded 1", "tree-shown 1", "page-editable 1"}) {
    // The milestone name is the text before the space.
    const std::string_view name = std::string_view(milestone).substr(0, std::string_view(milestone).find(' '));
    EXPECT_NE(script.find("'" + std::string(name) + "'"), std::string::npos) << name;
    // Each name the script reports in quotes must also be taken by the parser, or its reports
    // would be dropped.
    EXPECT_TRUE(parse_page_milestone(milestone).has_value()) << "the shell must take what the page reports: " << name;
  }
}

}  // namespace
}  // namespace velinto
