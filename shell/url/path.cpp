/*
 * Parses the path, query and fragment of a URL from a given position in the input and stores them
 * on `Url`. Path segments are collected one at a time with their bytes percent-encoded. "." and
 * ".." segments, including their "%2e" spellings, are resolved as they arrive, and file URLs keep
 * a leading Windows drive letter. The path is then rebuilt as '/'-joined segments. Query and
 * fragment parsing starts wherever the path stopped.
 */
#include "shell/url/path.h"

#include <string>
#include <vector>

#include "shell/url/percent.h"

namespace velinto::url {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Only `a` is lower-cased, so `b` must already be lower-case, as the literals passed in here are.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != b[i]) return false;
  }
  return true;
}

// ".", or "%2e" in any letter case.
bool is_single_dot(std::string_view segment) { return segment == "." || equals_ignoring_case(segment, "%2e"); }

bool is_double_dot(std::string_view segment) {
  return segment == ".." || equals_ignoring_case(segment, ".%2e") || equals_ignoring_case(segment, "%2e.") ||
         equals_ignoring_case(segment, "%2e%2e");
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

// In a file URL, a lone normalised drive letter such as "C:" is never popped. An empty path stays
// empty.
void shorten(std::vector<std::string>& path, bool file) {
  if (file && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
  if (!path.empty()) path.pop_back();
}

}  // namespace

void parse_query_fragment(std::string_view input, size_t pointer, Url& url) {
  if (pointer < input.size() && input[pointer] == '?') {
    // With no '#', `end` is npos. `substr` then clamps to the end, and `pointer` becomes npos, so
    // the fragment test below fails.
    const size_t end = input.find('#', pointer + 1);
    url.query = percent_encode(input.substr(pointer + 1, end - (pointer + 1)),
                               url.special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
    pointer = end;
  }
  // A query or fragment that is absent from the input leaves the field on `url` as it was.
  if (pointer < input.size() && input[pointer] == '#') {
    url.fragment = percent_encode(input.substr(pointer + 1), EncodeSet::kFragment);
  }
}

void parse_path_query_fragment(std::string_view input, size_t pointer, PathEntry entry, Url& url) {
  const bool special = url.special();
  const bool file = url.scheme == "file";
  auto is_separator = [&](char c) { return c == '/' || (special && c == '\\'); };

  if (entry == PathEntry::kPathStart) {
    // A special URL's path always has a segment ("http://x" is "http://x/"); another
    // URL's may stay empty.
    if (!special && (pointer >= input.size() || input[pointer] == '?' || input[pointer] == '#')) {
      parse_query_fragment(input, pointer, url);
      return;
    }
    // One leading separator is skipped, so "/a" and "a" yield the same segments.
    if (pointer < input.size() && is_separator(input[pointer])) ++pointer;
  }

  std::vector<std::string> segments;
  std::string buffer;
  for (;; ++pointer) {
    const bool at_end = pointer >= input.size();
    const char c = at_end ? '\0' : input[pointer];
    // The path ends at '?', '#' or the end of input. `pointer` is left on that character for the
    // query and fragment parse.
    if (at_end || is_separator(c) || c == '?' || c == '#') {
      const bool separator = !at_end && is_separator(c);
      // ".." removes the previous segment. When it is not followed by a separator, an empty
      // segment keeps a trailing slash: "a/b/.." becomes "/a/", and "a/../b" becomes "/b".
      if (is_double_dot(buffer)) {
        shorten(segments, file);
        if (!separator) segments.emplace_back();
      } else if (is_single_dot(buffer)) {
        if (!separator) segments.emplace_back();
      } else {
        // Only the first segment of a file URL is normalised, so "C|" becomes "C:".
        if (file && segments.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
        segments.push_back(std::move(buffer));
      }
      buffer.clear();
      if (!separator) break;
    } else {
      // Backslash never reaches here in a special URL, because it is a separator there.
      percent_encode_append(buffer, std::string_view(&c, 1), EncodeSet::kPath);
    }
  }
  // Every way out of the loop adds a segment, so the rebuilt path is at least "/".
  url.path.clear();
  for (const std::string& segment : segments) {
    url.path += '/';
    url.path += segment;
  }
  parse_query_fragment(input, pointer, url);
}

}  // namespace velinto::url
