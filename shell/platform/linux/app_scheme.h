// The velinto:// scheme: the embedded web application, notes images and command calls.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/assets/asset_server.h"
#include "shell/bridge.h"

namespace velinto {
struct Shell;
}

namespace velinto::platform {

struct AppScheme {
  const assets::AssetServer* assets = nullptr;
  const bridge::Dispatcher* dispatcher = nullptr;
  Shell* shell = nullptr;
  WebKitWebView* main_view = nullptr;  // the only view whose page may call commands
  bridge::Dispatcher::AsyncRunner run_async;  // for work that reads the disk
};

// Who calls, as the access rule sees it: `view`'s window and page, and the calling document's
// origin as its request or message names it.
[[nodiscard]] bridge::Caller caller_of(const AppScheme& scheme, WebKitWebView* view,
                                       std::optional<std::string> origin);

// Registers the scheme on `context` as secure and CORS-enabled. `scheme` must outlive it.
void register_app_scheme(WebKitWebContext* context, AppScheme* scheme);

}  // namespace velinto::platform
