#include "shell/page_origin.h"

#include "shell/app_origin.h"
#include "shell/url/url.h"

namespace velinto {

std::string page_origin(std::string_view address) {
  auto url = url::parse(address);
  if (!url) return "null";
  // URL rules give non-special schemes an opaque origin; our own scheme is a real one.
  if (url->scheme == kAppScheme && url->host) {
    std::string origin = url->scheme + "://" + *url->host;
    if (url->port) origin += ":" + std::to_string(*url->port);
    return origin;
  }
  return url->origin();
}

}  // namespace velinto
