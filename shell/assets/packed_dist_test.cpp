// The packed blob that the program embeds holds exactly the web build it was made from.
// cmake/assets.cmake passes both locations to this file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "shell/assets/bundle.h"
#include "shell/assets/bundle_writer.h"

namespace velinto::assets {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetPackedDistTest, BlobHoldsEveryFileOfTheWebBuild) {
#if !defined(VELINTO_ASSET_BLOB) || !defined(VELINTO_WEB_DIST)
  GTEST_SKIP() << "built without cmake/assets.cmake";
#else
  const fs::path blob_path = VELINTO_ASSET_BLOB;
  const fs::path dist = VELINTO_WEB_DIST;
  std::error_code ec;
  if (!fs::exists(blob_path, ec)) GTEST_SKIP() << "not packed yet: build velinto_embedded_assets";

  std::map<std::string, fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    files.emplace(item.path().lexically_relative(dist).generic_string(), item.path());
    if (fs::last_write_time(item.path()) > fs::last_write_time(blob_path)) {
      GTEST_SKIP() << item.path() << " is newer than the packed blob: build velinto_embedded_assets";
    }
  }
  ASSERT_TRUE(files.contains("index.html"));

  const std::vector<std::uint8_t> blob = read_all(blob_path);
  auto bundle = Bundle::parse(blob);
  ASSERT_TRUE(bundle) << bundle.error();
  ASSERT_EQ(bundle->size(), files.size());
  for (const BundleEntry& entry : *bundle) {
    const auto file = files.find(std::string(entry.path));
    ASSERT_NE(file, files.end()) << entry.path << " is not in " << dist;
    const std::vector<std::uint8_t> original = read_all(file->second);
    auto unpacked = read_entry(entry);
    ASSERT_TRUE(unpacked) << unpacked.error();
    EXPECT_TRUE(*unpacked == original) << entry.path;
    EXPECT_EQ(entry.is_script, entry.path.ends_with(".js")) << entry.path;
    if (entry.is_script) {
      EXPECT_EQ(entry.sha256, sha256(original)) << entry.path;
    }
  }
#endif
}

}  // namespace
}  // namespace velinto::assets
