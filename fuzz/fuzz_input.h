// Helpers shared by the fuzz targets: one input split into several fields, and a check
// that stops the run where an invariant breaks (libFuzzer and the replay both report an
// abort as a failure, with the input that caused it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace velinto::fuzz {

// The input split at NUL bytes into at most `count` fields; the last field keeps whatever
// follows, NULs included, and fields the input does not reach are empty.
inline std::vector<std::string_view> split_fields(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) break;
    fields.push_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  fields.push_back(rest);
  fields.resize(count);
  return fields;
}

inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace velinto::fuzz
