#include "shell/url/url.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shell/url/host.h"
#include "shell/url/path.h"
#include "shell/url/percent.h"
#include "shell/url/utf8.h"

namespace velinto::url {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<uint16_t> port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
}};

const SpecialScheme* find_special(std::string_view scheme) {
  auto it = std::ranges::find(kSpecialSchemes, scheme, &SpecialScheme::name);
  return it == kSpecialSchemes.end() ? nullptr : &*it;
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string preprocess(std::string_view raw) {
  const std::string text = utf8_sanitize(raw);
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && is_c0_or_space(text[first])) ++first;
  while (last > first && is_c0_or_space(text[last - 1])) --last;
  std::string out;
  out.reserve(last - first);
  for (size_t i = first; i < last; ++i) {
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out.push_back(text[i]);
  }
  return out;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// The parser from the authority on. `input` is preprocessed; `pointer` indexes bytes,
// which is safe because every code point the states look at is ASCII.
class AuthorityParser {
 public:
  AuthorityParser(std::string_view input, Url& url) : input_(input), url_(url) {
    special_ = url.special();
  }

  // The authority state, then the host and port states; where the path starts.
  std::optional<size_t> run(size_t pointer) {
    pointer_ = pointer;
    if (!authority() || !host_and_port()) return std::nullopt;
    return pointer_;
  }

  // The file host state (after "file:" and two slashes of either kind): where the path
  // starts, and whether it starts with the path start state or (after a drive letter,
  // which then becomes the path's first segment) the path state itself.
  std::optional<std::pair<size_t, PathEntry>> file_host(size_t pointer) {
    pointer_ = pointer;
    const size_t start = pointer_;
    while (!at_end() && !is_one_of("/\\?#")) ++pointer_;
    const std::string_view buffer = input_.substr(start, pointer_ - start);
    if (is_windows_drive_letter(buffer)) return std::pair(start, PathEntry::kPath);  // host stays ""
    if (!buffer.empty()) {
      auto host = parse_host(buffer, false);
      if (!host) return std::nullopt;
      url_.host = *host == "localhost" ? std::string() : std::move(*host);
    }
    return std::pair(pointer_, PathEntry::kPathStart);
  }

 private:
  bool at_end() const { return pointer_ >= input_.size(); }
  char c() const { return input_[pointer_]; }
  bool is_one_of(std::string_view set) const { return set.find(c()) != std::string_view::npos; }
  // EOF, '/', '?', '#', or '\' in a special URL: where the authority's parts end.
  bool at_part_end() const { return at_end() || is_one_of("/?#") || (special_ && c() == '\\'); }

  bool authority() {
    bool at_sign_seen = false;
    bool password_token_seen = false;
    std::string buffer;
    for (;; ++pointer_) {
      if (!at_end() && c() == '@') {
        if (at_sign_seen) buffer.insert(0, "%40");
        at_sign_seen = true;
        for (char b : buffer) {
          if (b == ':' && !password_token_seen) {
            password_token_seen = true;
            continue;
          }
          percent_encode_append(password_token_seen ? url_.password : url_.username,
                                std::string_view(&b, 1), EncodeSet::kUserinfo);
        }
        buffer.clear();
      } else if (at_part_end()) {
        if (at_sign_seen && buffer.empty()) return false;
        pointer_ -= buffer.size();
        return true;
      } else {
        buffer.push_back(c());
      }
    }
  }

  bool host_and_port() {
    const size_t start = pointer_;
    bool inside_brackets = false;
    for (;; ++pointer_) {
      if (!at_end() && c() == ':' && !inside_brackets) {
        if (pointer_ == start) return false;
        if (!set_host(input_.substr(start, pointer_ - start))) return false;
        ++pointer_;
        return port();
      }
      if (at_part_end()) {
        if (special_ && pointer_ == start) return false;
        return set_host(input_.substr(start, pointer_ - start));
      }
      if (c() == '[') inside_brackets = true;
      if (c() == ']') inside_brackets = false;
    }
  }

  bool set_host(std::string_view buffer) {
    auto host = parse_host(buffer, !special_);
    if (!host) return false;
    url_.host = std::move(*host);
    return true;
  }

  bool port() {
    uint32_t value = 0;
    bool any_digit = false;
    for (; !at_end() && is_ascii_digit(c()); ++pointer_) {
      any_digit = true;
      value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c() - '0'), 0x10000);
    }
    if (!at_part_end()) return false;
    if (!any_digit) return true;
    if (value > 0xFFFF) return false;
    const auto port = static_cast<uint16_t>(value);
    if (port != default_port(url_.scheme)) url_.port = port;
    return true;
  }

  std::string_view input_;
  Url& url_;
  bool special_ = false;
  size_t pointer_ = 0;
};

}  // namespace

bool Url::special() const { return find_special(scheme) != nullptr; }

std::optional<uint16_t> default_port(std::string_view scheme) {
  const SpecialScheme* special = find_special(scheme);
  return special ? special->port : std::nullopt;
}

std::string Url::origin() const {
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
    std::string out = scheme + "://" + host.value_or("");
    if (port) out += ":" + std::to_string(*port);
    return out;
  }
  if (scheme == "blob" && opaque_path) {
    auto inner = parse(*opaque_path);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
  }
  return "null";
}

std::string Url::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && path.starts_with("//")) {
    out += "/.";  // keeps "sc:/.//x" from reading back as a URL with the host "x"
  }
  out += opaque_path ? *opaque_path : path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

bool same_origin(const Url& a, const Url& b) {
  const std::string origin = a.origin();
  return origin != "null" && origin == b.origin();
}

std::optional<Url> parse(std::string_view raw) {
  const std::string input = preprocess(raw);
  const std::string_view text = input;

  // Scheme start and scheme states. Without a base URL, no scheme means failure.
  if (text.empty() || !is_ascii_alpha(text[0])) return std::nullopt;
  size_t pointer = 1;
  while (pointer < text.size() &&
         (is_ascii_alpha(text[pointer]) || is_ascii_digit(text[pointer]) ||
          text[pointer] == '+' || text[pointer] == '-' || text[pointer] == '.')) {
    ++pointer;
  }
  if (pointer == text.size() || text[pointer] != ':') return std::nullopt;

  Url url;
  url.scheme.reserve(pointer);
  for (char ch : text.substr(0, pointer)) url.scheme.push_back(ascii_lower(ch));
  ++pointer;
  const std::string_view rest = text.substr(pointer);
  auto is_slash = [](char ch) { return ch == '/' || ch == '\\'; };

  if (url.scheme == "file") {
    // File state: the host is empty unless "//" (either slash) introduces one.
    url.host = "";
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
      auto path_start = AuthorityParser(text, url).file_host(pointer + 2);
      if (!path_start) return std::nullopt;
      parse_path_query_fragment(text, path_start->first, path_start->second, url);
    } else {
      // File slash state: one slash of either kind is skipped.
      if (!rest.empty() && is_slash(rest[0])) ++pointer;
      parse_path_query_fragment(text, pointer, PathEntry::kPath, url);
    }
    return url;
  }
  if (url.special()) {
    // Special authority slashes and ignore slashes states: any run of '/' and '\'.
    while (pointer < text.size() && is_slash(text[pointer])) ++pointer;
    auto path_start = AuthorityParser(text, url).run(pointer);
    if (!path_start) return std::nullopt;
    parse_path_query_fragment(text, *path_start, PathEntry::kPathStart, url);
    return url;
  }
  if (rest.starts_with("//")) {
    auto path_start = AuthorityParser(text, url).run(pointer + 2);
    if (!path_start) return std::nullopt;
    parse_path_query_fragment(text, *path_start, PathEntry::kPathStart, url);
    return url;
  }
  if (rest.starts_with('/')) {  // a path without a host
    parse_path_query_fragment(text, pointer + 1, PathEntry::kPath, url);
    return url;
  }

  // Opaque path state, up to the query or fragment.
  const size_t opaque_end = std::min(rest.find_first_of("?#"), rest.size());
  url.opaque_path = percent_encode(rest.substr(0, opaque_end), EncodeSet::kC0Control);
  parse_query_fragment(text, pointer + opaque_end, url);
  return url;
}

}  // namespace velinto::url
