// The server address rule: what the user (or a setting, or the environment) gives as
// the notes server becomes an origin, or one Turkish refusal.
#pragma once

#include <string_view>

#include "shell/result.h"
#include "shell/url/url.h"

namespace velinto {

// In order: trim Unicode white space (empty → refused); prefix "https://" when the text
// has no "://"; parse (no parse, no host or an empty host → refused); no user name or
// password; https, or http to localhost / 127.0.0.1 / [::1] only. The caller keeps
// `.origin()`: scheme, host and any non-default port; path, query and fragment drop.
// Compare two addresses with url::same_origin.
[[nodiscard]] Result<url::Url> normalize_server_address(std::string_view text);

}  // namespace velinto
