#include "shell/navigation_policy.h"

#include "shell/app_origin.h"
#include "shell/url/url.h"

namespace velinto {

NavigationDecision decide_navigation(std::string_view target, std::string_view application_address) {
  auto url = url::parse(target);
  if (!url) return NavigationDecision::kRefuse;
  const std::string& scheme = url->scheme;
  if (scheme == "tel" || scheme == "mailto") return NavigationDecision::kOutside;
  if (scheme == "blob" || scheme == "about") return NavigationDecision::kStay;
  if (scheme == kAppScheme) return NavigationDecision::kStay;
  if (scheme == "http" || scheme == "https") {
    // The app origin is not an http origin here, so only the application address
    // (the notes server in server mode) keeps an http(s) page in the window.
    if (url->origin() == application_address) return NavigationDecision::kStay;
    return NavigationDecision::kOutside;
  }
  return NavigationDecision::kRefuse;
}

}  // namespace velinto
