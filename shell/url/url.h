// A URL parsed by the WHATWG URL Standard's basic URL parser (no base URL, no state
// override): whether a text is a URL, its parts, its origin and its serialisation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velinto::url {

struct Url {
  std::string scheme;                 // lower case, without ':'
  std::string username, password;     // percent-encoded as the standard serialises them
  // Serialised host: an ASCII domain, a dotted IPv4 address, "[v6]" in compressed form,
  // or a non-special URL's percent-encoded opaque host. nullopt = no host; "" = empty
  // host (as in "file:///x").
  std::optional<std::string> host;
  std::optional<uint16_t> port;       // nullopt when absent or the scheme's default port
  // The opaque path ("blob:https://x/y" has "https://x/y"), up to its query or fragment;
  // nullopt when the path is a list. Kept because a blob: URL's origin comes from it.
  std::optional<std::string> opaque_path;
  // The list path as the standard serialises it ("/a/b", "/" for "http://x"; "" when
  // empty or opaque): dot segments resolved, bytes percent-encoded.
  std::string path;
  std::optional<std::string> query;     // without '?', percent-encoded
  std::optional<std::string> fragment;  // without '#', percent-encoded

  // http, https, ws, wss, ftp and file.
  [[nodiscard]] bool special() const;
  // "scheme://host[:port]" for http, https, ws, wss and ftp; for blob: the origin of the
  // http(s) URL in its path; "null" (an opaque origin) for everything else.
  [[nodiscard]] std::string origin() const;
  // The URL serialiser's output: what a browser shows as `href`.
  [[nodiscard]] std::string href() const;
};

// nullopt when the text is not a URL. Input bytes that are not UTF-8 count as U+FFFD,
// as a browser decoding them would.
[[nodiscard]] std::optional<Url> parse(std::string_view input);

// Same origin: both origins are tuple origins (not "null") with equal scheme, host and
// port. Opaque origins are never the same as another URL's.
[[nodiscard]] bool same_origin(const Url& a, const Url& b);

// The scheme's default port, if it has one.
[[nodiscard]] std::optional<uint16_t> default_port(std::string_view scheme);

}  // namespace velinto::url
