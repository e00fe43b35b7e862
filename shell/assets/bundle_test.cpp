/*
 * Tests the reader against blobs built by the writer: a round trip of mixed files, script hash
 * collection, the writer's own refusals, and a fixture that damages one field of a valid
 * three-file blob per case. Each malformed case checks that the error text names the specific
 * reason, so it also pins the order in which parse() runs its checks. The stream damage test shows
 * that parse() leaves Brotli data unchecked and that read_entry() catches it.
 */
#include "shell/assets/bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/assets/bundle_writer.h"
#include "shell/assets/test_support.h"

namespace velinto::assets {
namespace {

using testing::bytes_of;
using testing::make_blob;
using testing::text_of;

// A large, repetitive script so compression is visible, plus an empty file.
std::string big_script() {
  std::string text;
  // 5000 near-identical lines give a long, highly repetitive text, which the compression-ratio
  // assertion below relies on.
  for (int i = 0; i < 5000; ++i) text += "export const value" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
  return text;
}

TEST(BundleTest, RoundTripKeepsEveryFileAndSortsByPath) {
  const std::string script = big_script();
  const std::string binary("\x00\x01\x02\xff\x00", 5);
  // Given out of order on purpose, since the writer sorts them. The empty file exercises the
  // zero-length decode path.
  const auto blob = make_blob({{"theme.js", "document.x = 1;"},
                               {"index.html", "<!doctype html>"},
                               {"assets/app-1.js", script},
                               {"assets/data.bin", binary},
                               {"empty.txt", ""}});
  auto bundle = Bundle::parse(blob);
  ASSERT_TRUE(bundle) << bundle.error();

  std::vector<std::string> paths;
  for (const BundleEntry& entry : *bundle) paths.emplace_back(entry.path);
  // Bytewise order: "assets/..." sorts before "empty.txt" because 'a' < 'e'.
  EXPECT_EQ(paths, (std::vector<std::string>{"assets/app-1.js", "assets/data.bin", "empty.txt", "index.html",
                                             "theme.js"}));

  const BundleEntry* app = bundle->find("assets/app-1.js");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->original_size, script.size());
  // Shows the stream is really compressed rather than stored.
  EXPECT_LT(app->compressed.size(), script.size() / 4);
  auto app_bytes = read_entry(*app);
  ASSERT_TRUE(app_bytes) << app_bytes.error();
  EXPECT_EQ(text_of(*app_bytes), script);

  const BundleEntry* data = bundle->find("assets/data.bin");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(text_of(read_entry(*data).value()), binary);
  EXPECT_EQ(read_entry(*bundle->find("empty.txt")).value().size(), 0u);

  // Only exact paths match: a directory prefix, a leading slash and an absent name all return
  // nullptr.
  EXPECT_EQ(bundle->find("assets"), nullptr);
  EXPECT_EQ(bundle->find("/index.html"), nullptr);
  EXPECT_EQ(bundle->find("missing.js"), nullptr);
}

TEST(BundleTest, ScriptHashesAreTheSha256OfEveryJsFileInPathOrder) {
  const auto blob = make_blob({{"theme.js", "abc"}, {"a.css", "x"}, {"assets/b.js", ""}, {"index.html", "<p>"}});
  auto bundle = Bundle::parse(blob);
  ASSERT_TRUE(bundle) << bundle.error();

  // Known SHA-256 values of "" and "abc".
  const Sha256 empty{0xe3, 0xb0, 0xc4, 0x42, 0x98, 0xfc, 0x1c, 0x14, 0x9a, 0xfb, 0xf4, 0xc8, 0x99, 0x6f, 0xb9, 0x24,
                     0x27, 0xae, 0x41, 0xe4, 0x64, 0x9b, 0x93, 0x4c, 0xa4, 0x95, 0x99, 0x1b, 0x78, 0x52, 0xb8, 0x55};
  const Sha256 abc{0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
                   0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  // Only theme.js and assets/b.js end in ".js". In path order assets/b.js, which is empty, comes
  // first, hence {empty, abc}.
  EXPECT_EQ(bundle->script_hashes(), (std::vector<Sha256>{empty, abc}));
  EXPECT_TRUE(bundle->find("theme.js")->is_script);
  EXPECT_FALSE(bundle->find("a.css")->is_script);
  EXPECT_FALSE(bundle->find("index.html")->is_script);
}

TEST(BundleTest, WriterRefusesPathsTheReaderWouldRefuse) {
  // Each path breaks one rule of is_valid_path: it is empty, or has an empty first segment, an
  // empty middle segment, a "." segment, a ".." segment, an empty last segment, or an embedded
  // NUL.
  for (const std::string& path : std::vector<std::string>{"", "/index.html", "a//b.js", "./a.js", "a/../b.js", "dir/", std::string("a\0b", 3)}) {
    auto blob = write_bundle({SourceFile{path, bytes_of("x")}});
    EXPECT_FALSE(blob) << "path \"" << path << "\"";
  }
  EXPECT_FALSE(write_bundle({SourceFile{"a.js", {}}, SourceFile{"a.js", {}}}));
  // 12 is one above the largest quality the writer accepts.
  EXPECT_FALSE(write_bundle({SourceFile{"a.js", {}}}, WriteOptions{.quality = 12}));
  EXPECT_TRUE(write_bundle({}));  // an empty bundle is well-formed
}

// Valid blob of three files; each case damages one field and parse() must refuse it.
class BundleMalformedTest : public ::testing::Test {
 protected:
  // Sorted, the entries are a.js, b.css and index.html. The table ends at 32 + 3*72 = 248, and the
  // 19 path bytes end at 267, where the data starts.
  std::vector<std::uint8_t> blob_ = make_blob({{"a.js", "alert(1)"}, {"b.css", "body{}"}, {"index.html", "<p>"}});

  std::uint8_t* entry(std::size_t index) { return &blob_[format::kHeaderSize + index * format::kEntrySize]; }
  template <class T>
  void put(std::uint8_t* at, T value) {
    format::store_le<T>(at, value);
  }
  // Refused, and for the reason the case damaged (the error names it).
  void expect_refused(std::string_view why, std::string_view reason) {
    auto bundle = Bundle::parse(blob_);
    ASSERT_FALSE(bundle) << why;
    EXPECT_NE(bundle.error().find(reason), std::string::npos) << why << ": " << bundle.error();
  }
};

TEST_F(BundleMalformedTest, ValidBlobParses) { ASSERT_TRUE(Bundle::parse(blob_)); }

TEST_F(BundleMalformedTest, TruncatedAnywhere) {
  const std::vector<std::uint8_t> whole = blob_;
  // Below kHeaderSize the first check in parse() fires.
  for (std::size_t size : {std::size_t{0}, std::size_t{7}, format::kHeaderSize - 1}) {
    blob_.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    expect_refused("truncated to " + std::to_string(size), "shorter than its header");
  }
  // With a whole header present, any other length contradicts the stored blob_size.
  for (std::size_t size : {format::kHeaderSize, format::kHeaderSize + 10, whole.size() - 1}) {
    blob_.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    expect_refused("truncated to " + std::to_string(size), "header says");
  }
}

TEST_F(BundleMalformedTest, TruncatedWithMatchingSizeFieldStillRefused) {
  // Cut inside the data and fix up the declared size: the last entry's data is then out of range.
  blob_.resize(blob_.size() - 2);
  // With the size field matching, parse() reaches the entries. index.html's stream is laid out
  // last, so only entry 2 runs past the end.
  put<std::uint64_t>(&blob_[format::kHeaderBlobSize], blob_.size());
  expect_refused("data cut off", "data out of range");
}

TEST_F(BundleMalformedTest, HeaderFields) {
  const std::vector<std::uint8_t> whole = blob_;
  blob_[format::kHeaderMagic] = 'X';
  expect_refused("magic", "bad magic");
  blob_ = whole;
  put<std::uint32_t>(&blob_[format::kHeaderVersion], format::kBundleVersion + 1);
  expect_refused("version", "version");
  blob_ = whole;
  put<std::uint64_t>(&blob_[format::kHeaderReserved], 1);
  expect_refused("reserved", "reserved");
  blob_ = whole;
  blob_.push_back(0);
  // An extra byte is refused just like a missing one.
  expect_refused("trailing byte", "header says");
}

TEST_F(BundleMalformedTest, EntryCountsBeyondTheBlob) {
  // 1000 * 72 bytes exceeds this small blob, and 0xFFFFFFFF checks that the count is multiplied in
  // 64 bits rather than wrapping.
  for (std::uint32_t count : {std::uint32_t{1000}, std::uint32_t{0xFFFFFFFF}}) {
    put<std::uint32_t>(&blob_[format::kHeaderEntryCount], count);
    expect_refused("count " + std::to_string(count), "do not fit");
  }
}

TEST_F(BundleMalformedTest, OffsetsAndSizesOutOfRange) {
  const std::vector<std::uint8_t> whole = blob_;
  const std::uint64_t size = blob_.size();
  struct Case {
    std::size_t field;
    std::uint64_t value;
    int width;
    std::string_view reason;
  };
  // Every case targets entry 1 (b.css). Offsets at or past the blob size leave no room for a
  // nonzero length, and values near 2^64 exercise the overflow-free comparison. A length of 0
  // passes the range check but fails is_valid_path.
  const Case cases[] = {
      {format::kEntryPathOffset, size, 8, "path out of range"},
      {format::kEntryPathOffset, ~std::uint64_t{0}, 8, "path out of range"},
      {format::kEntryPathLength, 0xFFFFFFFF, 4, "path out of range"},
      {format::kEntryPathLength, 0, 4, "invalid path"},
      {format::kEntryDataOffset, size + 1, 8, "data out of range"},
      {format::kEntryDataOffset, ~std::uint64_t{0} - 2, 8, "data out of range"},
      {format::kEntryDataSize, size, 8, "data out of range"},
      {format::kEntryDataSize, ~std::uint64_t{0}, 8, "data out of range"},
      {format::kEntryOriginalSize, format::kMaxOriginalSize + 1, 8, "original size too large"},
  };
  for (const Case& c : cases) {
    blob_ = whole;
    // Writing with the field's own width keeps the neighbouring field intact, so only the intended
    // check can fire.
    if (c.width == 8) {
      put<std::uint64_t>(entry(1) + c.field, c.value);
    } else {
      put<std::uint32_t>(entry(1) + c.field, static_cast<std::uint32_t>(c.value));
    }
    expect_refused("field at " + std::to_string(c.field) + " = " + std::to_string(c.value), c.reason);
  }
}

TEST_F(BundleMalformedTest, PathsOutOfOrderOrInvalidAndUnknownFlags) {
  const std::vector<std::uint8_t> whole = blob_;
  // Swap the path references of entries 0 and 1: "b.css" before "a.js".
  std::swap_ranges(entry(0) + format::kEntryPathOffset, entry(0) + format::kEntryFlags, entry(1));
  expect_refused("unsorted", "not sorted");
  blob_ = whole;
  // Entry 1 becomes a full copy of entry 0, so its path equals the previous one.
  std::copy_n(entry(0), format::kEntrySize, entry(1));  // the same path twice
  expect_refused("duplicate", "not unique");
  blob_ = whole;
  // Turns "a.js" into "/.js", whose first segment is empty.
  blob_[format::load_le<std::uint64_t>(entry(0) + format::kEntryPathOffset)] = '/';
  expect_refused("absolute path", "invalid path");
  blob_ = whole;
  // Bit 1 lies outside kEntryIsScript.
  put<std::uint32_t>(entry(2) + format::kEntryFlags, 2);
  expect_refused("unknown flag", "unknown flags");
}

TEST(BundleTest, DamagedStreamFailsOnRead) {
  auto blob = make_blob({{"index.html", std::string(1000, 'x')}});
  auto bundle = Bundle::parse(blob);
  ASSERT_TRUE(bundle);
  // Copied so each variant below changes only its own field, while the spans still point into
  // blob.
  BundleEntry entry = *bundle->find("index.html");

  BundleEntry wrong_size = entry;
  wrong_size.original_size -= 1;
  // 999 bytes is too little room for the 1000-byte output, so the decoder fails.
  EXPECT_FALSE(read_entry(wrong_size));
  wrong_size.original_size += 2;
  // At 1001, decoding succeeds with 1000 bytes written, and the size comparison refuses it.
  EXPECT_FALSE(read_entry(wrong_size));

  BundleEntry cut = entry;
  cut.compressed = cut.compressed.first(cut.compressed.size() - 1);
  // Dropping the last byte leaves an unfinished stream.
  EXPECT_FALSE(read_entry(cut));

  const std::vector<std::uint8_t> garbage(32, 0xA5);
  BundleEntry noise = entry;
  noise.compressed = garbage;
  EXPECT_FALSE(read_entry(noise));

  // The unmodified entry still decodes, so the failures above come from the damage alone.
  EXPECT_EQ(text_of(read_entry(entry).value()), std::string(1000, 'x'));
}

}  // namespace
}  // namespace velinto::assets
