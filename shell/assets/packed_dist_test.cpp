// The packed blob that the program embeds holds exactly the web build it was made from.
// cmake/assets.cmake passes both locations to this file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "shell/assets/asset_server.h"
#include "shell/assets/bundle.h"
#include "shell/assets/bundle_writer.h"
#include "shell/assets/csp.h"

namespace velinto::assets {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bundle in the blob that the build packed; skipped while there is none. The bundle's
// entries point into `blob_`.
class PackedBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(VELINTO_ASSET_BLOB)
    GTEST_SKIP() << "built without cmake/assets.cmake";
#else
    std::error_code ec;
    if (!fs::exists(VELINTO_ASSET_BLOB, ec)) GTEST_SKIP() << "not packed yet: build velinto_embedded_assets";
    blob_ = read_all(VELINTO_ASSET_BLOB);
    auto parsed = Bundle::parse(blob_);
    ASSERT_TRUE(parsed) << parsed.error();
    bundle_.emplace(std::move(*parsed));
#endif
  }

  std::vector<std::uint8_t> blob_;
  std::optional<Bundle> bundle_;
};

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

// The web build is split into chunks that the entry document and the scripts load by name,
// some only on first use: every one of them must be answered as a script, never by the
// entry document that unknown paths fall back to.
TEST_F(PackedBundleTest, EveryChunkTheWebBuildNamesIsServedAsAScript) {
  Bundle& bundle = *bundle_;

  std::set<std::string> named;
  // Named from the entry document and the preload map as "assets/<name>.js", from one chunk
  // to another (all in assets/) as "./<name>.js".
  const std::regex chunk_name(R"((assets/|"\./)([A-Za-z0-9_.-]+\.js))");
  for (const BundleEntry& entry : bundle) {
    if (!entry.is_script && entry.path != "index.html") continue;
    auto text = read_entry(entry);
    ASSERT_TRUE(text) << text.error();
    const std::string content(text->begin(), text->end());
    for (std::sregex_iterator it(content.begin(), content.end(), chunk_name), end; it != end; ++it) {
      named.insert("assets/" + (*it)[2].str());
    }
  }
  ASSERT_FALSE(named.empty()) << "the entry document names its script";

  const AssetServer server(std::move(bundle));
  const std::string policy = server.content_security_policy();
  EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
  for (const std::string& path : named) {
    const Response response = server.respond("/" + path);
    EXPECT_EQ(response.status, 200) << path;
    ASSERT_NE(response.header(kContentType), nullptr) << path;
    EXPECT_EQ(*response.header(kContentType), "text/javascript") << path;
    EXPECT_EQ(response.header(kContentSecurityPolicy), nullptr) << path;
  }
}

// The whiteboard asks for its fonts under /excalidraw/fonts/ and nothing may come from the
// network: the program must answer each of them itself, as a font and not as the entry document.
TEST_F(PackedBundleTest, WhiteboardFontsAreServedUnderTheirFolder) {
  Bundle& bundle = *bundle_;

  std::map<std::string, std::vector<std::uint8_t>> fonts;
  for (const BundleEntry& entry : bundle) {
    if (!entry.path.starts_with("excalidraw/fonts/")) continue;
    auto bytes = read_entry(entry);
    ASSERT_TRUE(bytes) << bytes.error();
    fonts.emplace(std::string(entry.path), std::move(*bytes));
  }
  // The faces of the whiteboard's default text and its hand-drawn look.
  for (const std::string family : {"Excalifont/", "Virgil/", "Nunito/", "Cascadia/"}) {
    const bool present = std::any_of(fonts.begin(), fonts.end(), [&](const auto& font) {
      return font.first.starts_with("excalidraw/fonts/" + family);
    });
    EXPECT_TRUE(present) << family;
  }

  const AssetServer server(std::move(bundle));
  for (const auto& [path, bytes] : fonts) {
    const Response response = server.respond("/" + path);
    EXPECT_EQ(response.status, 200) << path;
    ASSERT_NE(response.header(kContentType), nullptr) << path;
    EXPECT_EQ(*response.header(kContentType), "application/font-woff") << path;
    EXPECT_TRUE(response.body == bytes) << path;
  }
}

}  // namespace
}  // namespace velinto::assets
