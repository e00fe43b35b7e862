// Answers the webview's requests for the app origin from the packed web application.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/assets/bundle.h"
#include "shell/assets/response.h"

namespace velinto::assets {

inline constexpr std::string_view kEntryDocument = "index.html";

// Immutable after construction: respond() may run on any thread, at the same time.
class AssetServer {
 public:
  // `extra_connect`: sources the page may also connect to in this run (see csp.h).
  explicit AssetServer(Bundle bundle, std::span<const std::string> extra_connect = {});

  // The entry that answers `request_path` (query and fragment ignored): the path without its
  // leading "/" ("" is the entry document), else path + ".html", else path + "/index.html",
  // else the entry document, so the single-page app handles every unknown route.
  // nullptr only when the bundle has no entry document.
  [[nodiscard]] const BundleEntry* resolve(std::string_view request_path) const;

  // 200 with the decompressed file and its Content-Type; an HTML file also carries the
  // Content-Security-Policy. 404 (text/plain, empty) when even the entry document is missing,
  // 500 (text/plain, empty) when the entry's compressed data is damaged.
  [[nodiscard]] Response respond(std::string_view request_path) const;

  [[nodiscard]] const std::string& content_security_policy() const { return policy_; }
  [[nodiscard]] const Bundle& bundle() const { return bundle_; }

 private:
  Bundle bundle_;
  std::string policy_;
};

}  // namespace velinto::assets
