/*
 * Implements Response's header lookups and edits over its ordered header vector. Every name match
 * goes through one ASCII case-insensitive comparison.
 */
#include "shell/assets/response.h"

#include <algorithm>

namespace velinto::assets {

namespace {

// Only A to Z are folded. std::ranges::equal also fails on a length mismatch, so "Content-Type"
// never matches "Content-Type2".
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

const std::string* Response::header(std::string_view name) const {
  const auto it = std::ranges::find_if(headers, [&](const Header& h) { return same_name(h.name, name); });
  // The pointer refers into `headers` and stays valid only until the vector changes.
  return it == headers.end() ? nullptr : &it->value;
}

std::size_t Response::header_count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::ranges::count_if(headers, [&](const Header& h) { return same_name(h.name, name); }));
}

void Response::set_header(std::string_view name, std::string value) {
  remove_header(name);
  // The new header goes to the end, so setting a name that already exists moves it after the
  // others.
  headers.push_back(Header{std::string(name), std::move(value)});
}

void Response::remove_header(std::string_view name) {
  std::erase_if(headers, [&](const Header& h) { return same_name(h.name, name); });
}

}  // namespace velinto::assets
