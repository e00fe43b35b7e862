// Where a navigation or a new-window request of the page may go.
#pragma once

#include <string_view>

namespace velinto {

enum class NavigationDecision {
  kStay,     // load it in the window
  kOutside,  // hand it to the system's default handler; the window stays where it is
  kRefuse,   // do nothing
};

// `application_address` is the origin the page belongs to besides the app origin
// itself (the notes server's in server mode; the app origin in local mode).
// tel:/mailto: go outside; blob:/about: and the app's own scheme stay; http(s) stays
// when its origin is the application address's, and goes outside otherwise; every
// other scheme (file, data, javascript, ftp, custom) and anything unparsable is refused.
[[nodiscard]] NavigationDecision decide_navigation(std::string_view target,
                                                   std::string_view application_address);

}  // namespace velinto
