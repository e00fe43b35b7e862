// The Content-Security-Policy of the app's HTML documents.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/assets/bundle_format.h"

namespace velinto::assets {

// Everything but script-src, in order, joined by "; ". style-src keeps 'unsafe-inline':
// the app sets inline styles, and no script hash may change that directive.
inline constexpr std::string_view kBasePolicy =
    "default-src 'self'; "
    "img-src 'self' data: blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "connect-src 'self' velinto: https://www.googleapis.com https://oauth2.googleapis.com; "
    "base-uri 'self'; "
    "form-action 'self'";

// kBasePolicy + "; script-src 'self' 'sha256-<base64>' ..." with one source per hash, in order.
// `extra_connect` sources (the local cloud fakes of a test run) follow connect-src's own.
[[nodiscard]] std::string content_security_policy(std::span<const format::Sha256> script_hashes,
                                                  std::span<const std::string> extra_connect = {});

}  // namespace velinto::assets
