/*
 * Runs filter_notes_image over a real temporary notes folder and feeds it the answers of an
 * AssetServer built from a two-file blob, as the shell does. The tests cover extension order,
 * unreadable and linked candidates, exact-case ids, malformed "/api/" paths, a missing folder or
 * callback, untouched paths outside "/api/", and which headers a replaced answer keeps.
 */
#include "shell/assets/notes_images.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/assets/asset_server.h"
#include "shell/assets/test_support.h"

namespace velinto::assets {
namespace {

namespace fs = std::filesystem;
using testing::make_blob;
using testing::text_of;

// A valid id: 36 characters, dashes at the required places, lowercase hex elsewhere.
constexpr std::string_view kId = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

// A real notes folder in a temporary directory, and the app's asset responses to filter.
class NotesImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so `pattern` then names the created folder.
    std::string pattern = (fs::temp_directory_path() / "velinto-notes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / kImagesFolder);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    fs::remove_all(root_, ec);
  }

  void write_image(std::string_view name, std::string_view content) {
    // Truncates any earlier file of that name, so a test can rewrite an image.
    std::ofstream(root_ / kImagesFolder / std::string(name), std::ios::binary) << content;
  }

  // What the shell does: the asset lookup answers first, then the filter sees the answer.
  Response request(std::string_view path) {
    // For "/api/files/<id>" the asset answer carries a Content-Security-Policy, which the first
    // test checks before filtering.
    return filter_notes_image(path, [this] { return std::optional<fs::path>(root_); }, server_.respond(path));
  }

  // The shape of every 404 from the filter: an empty text/plain body, exactly one Content-Type,
  // nosniff, no Cache-Control and no policy.
  static void expect_not_found(const Response& response, std::string_view path) {
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_TRUE(response.body.empty()) << path;
    ASSERT_NE(response.header(kContentType), nullptr) << path;
    EXPECT_EQ(*response.header(kContentType), "text/plain") << path;
    EXPECT_EQ(response.header_count(kContentType), 1u) << path;
    ASSERT_NE(response.header(kContentTypeOptions), nullptr) << path;
    EXPECT_EQ(*response.header(kContentTypeOptions), "nosniff") << path;
    EXPECT_EQ(response.header(kCacheControl), nullptr) << path;
    EXPECT_EQ(response.header(kContentSecurityPolicy), nullptr) << path;
  }

  fs::path root_;
  std::vector<std::uint8_t> blob_ = make_blob({{"index.html", "<!doctype html>"}, {"assets/app.js", "1"}});
  AssetServer server_{Bundle::parse(blob_).value()};
};

TEST_F(NotesImageTest, FoundJpegIsServedCacheableWithoutCsp) {
  write_image(std::string(kId) + ".jpg", "jpeg bytes");
  const std::string path = "/api/files/" + std::string(kId);
  ASSERT_NE(server_.respond(path).header(kContentSecurityPolicy), nullptr);  // the filter must drop it

  const Response response = request(path);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text_of(response.body), "jpeg bytes");
  EXPECT_EQ(response.header_count(kContentType), 1u);
  EXPECT_EQ(*response.header(kContentType), "image/jpeg");
  EXPECT_EQ(*response.header(kContentTypeOptions), "nosniff");
  EXPECT_EQ(*response.header(kCacheControl), "private, max-age=31536000, immutable");
  EXPECT_EQ(response.header(kContentSecurityPolicy), nullptr);
  // "?w=200#x" is cut off before the lookup, so the same file is served.
  EXPECT_EQ(request(path + "?w=200#x").body, response.body);  // query and fragment ignored
}

TEST_F(NotesImageTest, ExtensionsAreTriedInOrder) {
  // Files are added from least to most preferred, so each new one takes over: png before jpg
  // before gif before webp.
  const std::string path = "/api/files/" + std::string(kId);
  write_image(std::string(kId) + ".webp", "webp");
  EXPECT_EQ(*request(path).header(kContentType), "image/webp");
  write_image(std::string(kId) + ".gif", "gif");
  EXPECT_EQ(*request(path).header(kContentType), "image/gif");
  write_image(std::string(kId) + ".jpg", "jpg");
  EXPECT_EQ(*request(path).header(kContentType), "image/jpeg");
  write_image(std::string(kId) + ".png", "png");
  const Response response = request(path);
  EXPECT_EQ(*response.header(kContentType), "image/png");
  EXPECT_EQ(text_of(response.body), "png");
}

TEST_F(NotesImageTest, UnreadableCandidateFallsThroughToTheNext) {
  // A folder named like an image opens but cannot be read.
  fs::create_directory(root_ / kImagesFolder / (std::string(kId) + ".png"));
  write_image(std::string(kId) + ".gif", "gif");
  const Response response = request("/api/files/" + std::string(kId));
  // The png candidate is skipped rather than turned into a 404.
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(*response.header(kContentType), "image/gif");
}

// An image is served only from a regular file reached without links: not through a linked
// images folder or image, and not from a FIFO, which would hold the request up.
TEST_F(NotesImageTest, LinksAndFifosAreNotServed) {
  // A real image outside the images folder. If either link were followed, its bytes would be
  // served.
  const fs::path outside = root_ / "disarisi";
  fs::create_directories(outside);
  std::ofstream(outside / (std::string(kId) + ".png"), std::ios::binary) << "gizli";
  const std::string path = "/api/files/" + std::string(kId);

  fs::create_symlink(outside / (std::string(kId) + ".png"), root_ / kImagesFolder / (std::string(kId) + ".png"));
  ASSERT_EQ(::mkfifo((root_ / kImagesFolder / (std::string(kId) + ".jpg")).c_str(), 0600), 0);
  // Both the png link and the jpg FIFO must be refused, which leaves no candidate.
  expect_not_found(request(path), path);

  fs::remove_all(root_ / kImagesFolder);
  // Now the images folder itself is the link, and it holds a plain regular file.
  fs::create_directory_symlink(outside, root_ / kImagesFolder);
  expect_not_found(request(path), path);
}

TEST_F(NotesImageTest, IdIsUsedExactlyAsWritten) {
  // Uppercase hex passes is_image_id. The id is not folded to one case, so each spelling reaches
  // only its own file.
  const std::string upper = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
  write_image(upper + ".png", "upper");
  write_image(std::string(kId) + ".png", "lower");
  EXPECT_EQ(text_of(request("/api/files/" + upper).body), "upper");
  EXPECT_EQ(text_of(request("/api/files/" + std::string(kId)).body), "lower");
  EXPECT_EQ(request("/api/files/0a1b2c3d-4E5F-6071-8293-a4b5c6d7e8f9").status, 404);  // no file of that name
}

TEST_F(NotesImageTest, MalformedOrUnknownApiPathsAre404) {
  write_image(std::string(kId) + ".png", "png");
  // "x.png" exists so that "/api/files/x" fails on the id check, not for lack of a file.
  write_image("x.png", "png");
  const std::string id(kId);
  // Each path fails the prefix or id check before the folder is read, including the ".." form that
  // would name another folder.
  const std::string paths[] = {
      "/api/files/" + id + "/",
      "/api/files/" + id.substr(1),             // 35 characters
      "/api/files/" + id + "0",                 // 37 characters
      "/api/files/" + id + ".png",
      "/api/files/0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8fg",  // not hex
      "/api/files/0a1b2c3d04e5f-6071-8293-a4b5c6d7e8f9",  // dash missing
      "/api/files/0a1b2c3-d4e5f-6071-8293-a4b5c6d7e8f9",  // dash misplaced
      "/api/files/x",
      "/api/files/",
      "/api/files/../resimler/" + id,
      "/api/other",
      "/api/",
      "/api/files",
  };
  for (const std::string& path : paths) expect_not_found(request(path), path);
}

TEST_F(NotesImageTest, MissingImageOrNoNotesFolderIs404) {
  const std::string path = "/api/files/" + std::string(kId);
  expect_not_found(request(path), "missing file");

  write_image(std::string(kId) + ".png", "png");
  // The callback is asked because the id is valid. Its nullopt still gives a 404, though the file
  // exists.
  bool asked = false;
  const Response response = filter_notes_image(
      path, [&] { asked = true; return std::optional<fs::path>(); }, server_.respond(path));
  EXPECT_TRUE(asked);
  expect_not_found(response, "no notes folder");
  // A default-constructed NotesFolder holds no callable and must not be invoked.
  expect_not_found(filter_notes_image(path, NotesFolder{}, server_.respond(path)), "no provider");
}

TEST_F(NotesImageTest, PathsOutsideApiAreLeftAlone) {
  // "/notes/api/files" shows that the prefix is matched only from the start of the path.
  for (std::string_view path : {"/", "/assets/app.js", "/notes/api/files", "/api", "/apifiles/x"}) {
    bool asked = false;
    const Response before = server_.respond(path);
    const Response after = filter_notes_image(
        path, [&] { asked = true; return std::optional<fs::path>(root_); }, before);
    EXPECT_EQ(after.status, before.status) << path;
    EXPECT_EQ(after.headers, before.headers) << path;
    EXPECT_EQ(after.body, before.body) << path;
    // The folder callback runs only after the prefix checks.
    EXPECT_FALSE(asked) << path;
  }
}

TEST_F(NotesImageTest, ReplacedResponseKeepsUnrelatedHeadersAndDropsEveryCsp) {
  write_image(std::string(kId) + ".png", "png");
  Response before;
  // Two policy headers in different case, plus unrelated ones, show that removal ignores case and
  // covers every copy.
  before.headers = {{"content-security-policy", "a"}, {"X-Trace", "7"}, {"Content-Security-Policy", "b"},
                    {"Content-Type", "text/html"}, {"Cache-Control", "no-store"}};
  const Response found = filter_notes_image("/api/files/" + std::string(kId),
                                            [this] { return std::optional<fs::path>(root_); }, before);
  EXPECT_EQ(found.header_count(kContentSecurityPolicy), 0u);
  EXPECT_EQ(*found.header("x-trace"), "7");
  // The old "no-store" is replaced by the immutable value, not joined to it.
  EXPECT_EQ(found.header_count(kCacheControl), 1u);
  EXPECT_EQ(*found.header(kCacheControl), kImmutableCache);

  // A 404 also keeps unrelated headers but loses the old Cache-Control.
  const Response missing = filter_notes_image("/api/nothing", [this] { return std::optional<fs::path>(root_); }, before);
  expect_not_found(missing, "/api/nothing");
  EXPECT_EQ(*missing.header("x-trace"), "7");
}

}  // namespace
}  // namespace velinto::assets
