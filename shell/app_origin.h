// The fixed origin the embedded web application is served from.
#pragma once

#include <string_view>

namespace velinto {

// The same on every run, so the page's browser storage persists between runs.
inline constexpr std::string_view kAppScheme = "velinto";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "velinto://app";

// Page-to-shell command calls are POSTs to this path of the app origin.
inline constexpr std::string_view kIpcPathPrefix = "/__ipc/";

}  // namespace velinto
