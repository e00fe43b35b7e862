// Command calls that arrive as messages from the web process's bridge module, the faster
// way beside the app scheme (see web_process/bridge_module.cpp).
#pragma once

#include <webkit2/webkit2.h>

#include "shell/platform/linux/app_scheme.h"

namespace velinto::platform {

// Has `context` load the bridge module into its web processes, when the module is found:
// in web-extensions/ beside the program (the build tree), else in ../lib/velinto/web-extensions
// (installed). Without it the page calls through the scheme alone.
void load_bridge_module(WebKitWebContext* context);

// Answers the module's call messages of `view` under the same checks as calls through the
// scheme. `scheme` must outlive the view.
void answer_call_messages(WebKitWebView* view, const AppScheme* scheme);

}  // namespace velinto::platform
