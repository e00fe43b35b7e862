// How lean the main view's web engine runs: what it caches and which of its features it starts.
#pragma once

#include <webkit2/webkit2.h>

namespace velinto::platform {

// A context on `manager` that keeps no more cached resources than one document needs.
[[nodiscard]] WebKitWebContext* new_lean_web_context(WebKitWebsiteDataManager* manager);

// Turns off the engine's features the notes app never uses, so the web process does not set
// them up: media playback and capture, audio, WebGL, WebRTC, the back/forward page cache and
// the quirks kept for web sites. Scripts, storage and the security settings are left as they are.
void turn_off_unused_features(WebKitSettings* settings);

}  // namespace velinto::platform
