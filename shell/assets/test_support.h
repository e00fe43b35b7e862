// Helpers shared by the asset tests: blobs made in memory through the real writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/bundle_writer.h"

namespace velinto::assets::testing {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A blob holding `files` (path, content); fast quality, tests need no ratio.
inline std::vector<std::uint8_t> make_blob(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<SourceFile> sources;
  for (const auto& [path, content] : files) sources.push_back(SourceFile{path, bytes_of(content)});
  auto blob = write_bundle(std::move(sources), WriteOptions{.quality = 5, .threads = 2});
  EXPECT_TRUE(blob.has_value()) << (blob ? "" : blob.error());
  return blob.value_or(std::vector<std::uint8_t>{});
}

}  // namespace velinto::assets::testing
