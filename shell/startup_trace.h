// Start-up milestones printed one per line, with the time since the process started, so a
// benchmark can follow a start without a test driver attached.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velinto {

// Milestones printed by the shell as they happen.
inline constexpr std::string_view kWindowCreated = "window-created";
inline constexpr std::string_view kWebProcessReady = "web-process-ready";
inline constexpr std::string_view kLoadCommitted = "load-committed";

// "startup-trace <milestone> <ms> ms": whole milliseconds from `start_epoch_ms` to `at_epoch_ms`.
[[nodiscard]] std::string startup_trace_line(std::string_view milestone, double start_epoch_ms,
                                             double at_epoch_ms);

// The message channel the page reports its milestones on.
inline constexpr std::string_view kStartupTraceChannel = "startupTrace";

// A script for the top frame, injected at document start, that reports the page's own
// milestones on kStartupTraceChannel as "<milestone> <ms since the epoch>": dom-content-loaded,
// the steps the page marks on its way to the tree (main-script, tree-file-read, tree-merged,
// notes-ready, tree-answered, tree-stored), tree-shown (when the page marks the tree first
// shown) and page-editable (the first editable element in the document, which the page's
// editor is once its content loaded).
extern const std::string_view kStartupTracePageScript;

struct PageMilestone {
  std::string_view name;  // one of the page's milestones, static
  double at_epoch_ms = 0;
};

// A report of the page script; nothing for any other text (the page is not trusted to
// choose what is printed).
[[nodiscard]] std::optional<PageMilestone> parse_page_milestone(std::string_view message);

}  // namespace velinto
