// Prints a web view's start-up milestones, and those its page reports, as they happen.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace velinto::platform {

// Call before the view loads anything. Prints web-process-ready (the navigation started in
// the web process: its first word back), load-committed, and the page's milestones, timed
// from `start_epoch_ms`; registers the page's report channel on `content`, the view's
// content manager. Lives as long as the process.
void trace_start_up(WebKitWebView* view, WebKitUserContentManager* content, double start_epoch_ms);

// Prints one milestone of this process now.
void print_startup_milestone(std::string_view milestone, double start_epoch_ms);

}  // namespace velinto::platform
