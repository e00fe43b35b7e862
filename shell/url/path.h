// The URL Standard's path, query and fragment states, for URLs whose path is a list.
#pragma once

#include <string_view>

#include "shell/url/url.h"

namespace velinto::url {

enum class PathEntry {
  kPathStart,  // the path start state: one leading '/' (or '\' in a special URL) is consumed
  kPath,       // the path state itself
};

// Parses from `pointer` of the preprocessed `input` to its end: the path (dot segments
// resolved, bytes percent-encoded), then the query after '?' and the fragment after '#'.
// Sets url.path, url.query and url.fragment; never fails.
void parse_path_query_fragment(std::string_view input, size_t pointer, PathEntry entry, Url& url);

// The query (from after '?') and fragment (from after '#') of an opaque-path URL; parsing
// starts at '?', '#' or the end.
void parse_query_fragment(std::string_view input, size_t pointer, Url& url);

}  // namespace velinto::url
