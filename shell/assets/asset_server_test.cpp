/*
 * Checks the server against a small bundle built in memory: how request paths resolve through the
 * fallback chain, which Content-Type each file kind gets, and the 404 and 500 answers. Each case
 * table pairs an input with the expected entry or type. Each loop streams the request into the
 * failure message, so a failing case names itself.
 */
#include "shell/assets/asset_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/assets/content_type.h"
#include "shell/assets/test_support.h"

namespace velinto::assets {
namespace {

using testing::bytes_of;
using testing::make_blob;
using testing::text_of;

// Each image constant holds its format's leading signature bytes. The explicit lengths keep the
// embedded NULs in kWebp and kIco, where a plain literal would end.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kJpeg = "\xFF\xD8\xFF\xE0jfif";
const std::string kWebp = std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16);
const std::string kIco = std::string("\x00\x00\x01\x00\x01\x00", 6);

class AssetLookupTest : public ::testing::Test {
 protected:
  // Fills the caller's blob before parsing because bundle entries view into it (see the offset
  // arithmetic below). blob_ is declared before server_, so it is built first and destroyed after
  // the server.
  static AssetServer make_server(const std::vector<std::pair<std::string, std::string>>& files,
                                 std::vector<std::uint8_t>& blob) {
    blob = make_blob(files);
    auto bundle = Bundle::parse(blob);
    EXPECT_TRUE(bundle) << bundle.error();
    return AssetServer(std::move(*bundle));
  }

  std::vector<std::uint8_t> blob_;
  // Files with no extension or a misleading one (.font, .woff2, .xyz) let the type test tell
  // detection by content from detection by name.
  AssetServer server_ = make_server(
      {
          {"index.html", "<!doctype html><p>entry"},
          {"x.html", "<p>x"},
          {"dir/index.html", "<p>dir"},
          {"assets/app.js", "console.log(1)"},
          {"assets/app.css", "body{}"},
          {"favicon.svg", "<svg/>"},
          {"fonts/regular.font", "wOFF\x00\x01rest"},
          {"fonts/bold.font", "wOF2\x00\x01rest"},
          {"fonts/wrong.woff2", "not a font"},
          {"img/logo", kPng},
          {"img/photo", kJpeg},
          {"img/anim", "GIF89a..."},
          {"img/pic", kWebp},
          {"img/icon", kIco},
          {"manifest.json", "{}"},
          {"blob.xyz", "\x01\x02\x03"},
      },
      blob_);
};

TEST_F(AssetLookupTest, PathsResolveThroughTheFallbackChain) {
  struct Case {
    std::string_view request;
    std::string_view entry;
  };
  // "/assets" has neither assets.html nor assets/index.html, so it falls through to the entry
  // document, like the client-side route and the missing script. Query and fragment are cut before
  // any lookup.
  const Case cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/x", "x.html"},
      {"/x.html", "x.html"},
      {"/dir", "dir/index.html"},
      {"/dir/", "dir/index.html"},
      {"/assets/app.js", "assets/app.js"},
      {"/assets/app.js?v=3", "assets/app.js"},
      {"/assets/app.js#top", "assets/app.js"},
      {"/x?from=menu#part", "x.html"},
      {"/?q=1", "index.html"},
      {"/#/notes/12", "index.html"},
      {"/notes/12/edit", "index.html"},  // client-side route
      {"/assets/missing.js", "index.html"},
      {"/assets", "index.html"},
      {"/ASSETS/app.js", "index.html"},  // paths are case-sensitive
  };
  for (const Case& c : cases) {
    const BundleEntry* entry = server_.resolve(c.request);
    ASSERT_NE(entry, nullptr) << c.request;
    EXPECT_EQ(entry->path, c.entry) << "request \"" << c.request << "\"";

    const Response response = server_.respond(c.request);
    EXPECT_EQ(response.status, 200) << c.request;
    // Requiring the body to equal the entry's decompressed content shows that respond serves the
    // same entry resolve picked.
    EXPECT_EQ(response.body, read_entry(*entry).value()) << c.request;
  }
}

TEST_F(AssetLookupTest, ContentTypeByKind) {
  struct Case {
    std::string_view request;
    std::string_view type;
  };
  // The .font files are typed by their wOFF or wOF2 signature. wrong.woff2 stays
  // application/octet-stream, so a font name without the signature gives no font type.
  const Case cases[] = {
      {"/", "text/html"},
      {"/x", "text/html"},
      {"/assets/app.js", "text/javascript"},
      {"/assets/app.css", "text/css"},
      {"/favicon.svg", "image/svg+xml"},
      {"/fonts/regular.font", "application/font-woff"},  // by its "wOFF" signature
      {"/fonts/bold.font", "application/font-woff"},     // by its "wOF2" signature
      {"/fonts/wrong.woff2", "application/octet-stream"},  // the name alone makes no font
      {"/img/logo", "image/png"},
      {"/img/photo", "image/jpeg"},
      {"/img/anim", "image/gif"},
      {"/img/pic", "image/webp"},
      {"/img/icon", "image/x-icon"},
      {"/manifest.json", "application/json"},
      {"/blob.xyz", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    const Response response = server_.respond(c.request);
    // Exactly one Content-Type header is expected, so a type set twice would fail here.
    EXPECT_EQ(response.header_count(kContentType), 1u) << c.request;
    ASSERT_NE(response.header(kContentType), nullptr) << c.request;
    EXPECT_EQ(*response.header(kContentType), c.type) << c.request;
  }
}

TEST(AssetContentTypeTest, SignaturesNeedTheirWholeMagic) {
  struct Case {
    std::string_view path;
    std::string content;
    std::string_view type;
  };
  // A signature counts only when all its bytes are present. "wOF" is one byte short, and RIFF
  // needs WEBP at offset 8, so a WAVE file or a bare RIFF stays octet-stream. The last two cases
  // show that a .js name keeps its type over font bytes, while a .json name gives way to PNG
  // bytes.
  const Case cases[] = {
      {"a", "wOF", "application/octet-stream"},
      {"a", "", "application/octet-stream"},
      {"a", std::string("RIFF\x10\x00\x00\x00WAVEfmt ", 16), "application/octet-stream"},
      {"a", "RIFF", "application/octet-stream"},
      {"a", "GIF87a", "image/gif"},
      {"a", std::string("\x00" "asm\x01\x00\x00\x00", 8), "application/wasm"},
      {"a.js", "wOFF", "text/javascript"},  // the page's own kinds go by name
      {"a.json", kPng, "image/png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content_type_for(c.path, bytes_of(c.content)), c.type) << c.path << " / " << c.content.size();
  }
}

// With no index.html the fallback chain ends in nullptr and respond answers 404, while exact paths
// are still served.
TEST(AssetServerTest, WithoutEntryDocumentUnknownPathsAre404) {
  const auto blob = make_blob({{"assets/app.js", "1"}});
  AssetServer server(Bundle::parse(blob).value());
  EXPECT_EQ(server.resolve("/nowhere"), nullptr);
  const Response response = server.respond("/nowhere");
  EXPECT_EQ(response.status, 404);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(*response.header(kContentType), "text/plain");
  EXPECT_EQ(server.respond("/assets/app.js").status, 200);
}

TEST(AssetServerTest, DamagedEntryIs500NotAGarbledPage) {
  auto blob = make_blob({{"index.html", std::string(2000, 'a')}, {"ok.js", "1"}});
  {
    // This first parse only locates index.html's compressed bytes inside the blob. XOR with 0x5A
    // then alters each of them and leaves ok.js intact.
    const Bundle bundle = Bundle::parse(blob).value();
    const BundleEntry* entry = bundle.find("index.html");
    // Entries view the blob directly, so the pointer difference is the data's offset within it.
    const std::size_t offset = static_cast<std::size_t>(entry->compressed.data() - blob.data());
    for (std::size_t i = 0; i < entry->compressed.size(); ++i) blob[offset + i] ^= 0x5A;
  }
  // Parsing still succeeds on the damaged blob, so the damage shows only when respond decompresses
  // the entry.
  AssetServer server(Bundle::parse(blob).value());
  const Response response = server.respond("/");
  EXPECT_EQ(response.status, 500);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(*response.header(kContentType), "text/plain");
  // The failed entry is HTML, yet no policy header is sent, because the 500 comes from
  // empty_response.
  EXPECT_EQ(response.header(kContentSecurityPolicy), nullptr);
  // Damage to one entry leaves the other entries served normally.
  EXPECT_EQ(text_of(server.respond("/ok.js").body), "1");
}

}  // namespace
}  // namespace velinto::assets
