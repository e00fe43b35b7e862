/*
 * Reads the page's header object and supplies the checks that the relay applies to header names
 * and values, with ASCII-only case folding for comparisons.
 */
#include "shell/commands/relay_headers.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace velinto::commands {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<HeaderList> parse_header_object(std::string_view json) {
  // Parsing without exceptions yields a discarded value on bad JSON; ordered_json keeps the
  // object's key order.
  const auto object = nlohmann::ordered_json::parse(json, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  HeaderList headers;
  for (const auto& [name, value] : object.items()) {
    // One non-string value, such as a number, rejects the whole object.
    if (!value.is_string()) return std::nullopt;
    headers.emplace_back(name, value.get<std::string>());
  }
  return headers;
}

bool is_header_name(std::string_view name) { return !name.empty() && std::ranges::all_of(name, is_token_char); }

bool is_header_value(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged; DEL (0x7F) and every byte below space except tab fail.
    return b == '\t' || (b >= 0x20 && b != 0x7F);
  });
}

bool same_header_name(std::string_view a, std::string_view b) {
  // Only A to Z are folded, so non-ASCII bytes must match exactly.
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool is_framing_header(std::string_view name) {
  return std::ranges::any_of(std::array<std::string_view, 4>{"host", "content-length", "transfer-encoding", "connection"},
                             [name](std::string_view framing) { return same_header_name(name, framing); });
}

}  // namespace velinto::commands
