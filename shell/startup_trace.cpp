/*
 * Formats the shell's start-up trace lines and holds the page script that reports the page's
 * milestones, along with the check of those reports. The script posts "<name> <epoch ms>" on the
 * startupTrace handler; parse_page_milestone accepts only a name listed in kPageMilestones
 * followed by one whole finite number, and startup_trace_line turns an epoch time into whole
 * milliseconds since the start.
 */
#include "shell/startup_trace.h"

#include <array>
#include <charconv>
#include <cmath>

namespace velinto {

// The tree mark is set by the main layout when the tree is first on screen (MainLayout.tsx); the
// steps before it are marks "velinto:iz:<step>" (web/storage/startupMarks.ts).
// The times are taken in the page, when things happened, and travel with the report.
const std::string_view kStartupTracePageScript = R"JS((function () {
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.startupTrace;
  if (!channel) return;
  function report(name, at) { channel.postMessage(name + ' ' + at); }
  function now() { return performance.timeOrigin + performance.now(); }
  document.addEventListener('DOMContentLoaded', function () { report('dom-content-loaded', now()); }, { once: true });
  if (typeof PerformanceObserver === 'function') {
    var steps = 'velinto:iz:';
    var marks = new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (entry) {
        var at = performance.timeOrigin + entry.startTime;
        if (entry.name === 'velinto:agac-gosterildi') report('tree-shown', at);
        else if (entry.name.indexOf(steps) === 0) report(entry.name.slice(steps.length), at);
      });
    });
    marks.observe({ type: 'mark', buffered: true });
  }
  var editable = new MutationObserver(function () {
    if (!document.querySelector('[contenteditable="true"]')) return;
    editable.disconnect();
    report('page-editable', now());
  });
  editable.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['contenteditable'] });
})();)JS";

namespace {

// A report whose name is not listed here is dropped; the name returned points into this static
// array, which is why PageMilestone can hold a string_view.
constexpr std::array<std::string_view, 9> kPageMilestones = {
    "dom-content-loaded", "main-script",   "tree-file-read", "tree-merged",  "notes-ready",
    "tree-answered",      "tree-stored",   "tree-shown",      "page-editable"};

}  // namespace

std::string startup_trace_line(std::string_view milestone, double start_epoch_ms, double at_epoch_ms) {
  std::string line = "startup-trace ";
  line += milestone;
  // llround rounds to the nearest whole millisecond, e.g. 412.4 ms gives 412 and 412.6 gives 413.
  line += ' ' + std::to_string(std::llround(at_epoch_ms - start_epoch_ms)) + " ms";
  return line;
}

std::optional<PageMilestone> parse_page_milestone(std::string_view message) {
  // The text up to the first space must equal a listed name exactly, so a newline or escape
  // sequence in it gives nothing.
  const auto space = message.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view name = message.substr(0, space);
  const std::string_view number = message.substr(space + 1);
  for (std::string_view known : kPageMilestones) {
    if (name != known) continue;
    double at = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), at);
    // from_chars must consume the whole rest, so a second space, trailing letters or an empty
    // number fail; infinite or NaN values are rejected by isfinite.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(at)) return std::nullopt;
    // The static known view is returned, not name, so the result outlives message.
    return PageMilestone{known, at};
  }
  return std::nullopt;
}

}  // namespace velinto
