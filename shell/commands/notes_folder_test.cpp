/*
 * Tests the path and segment rules against a shared case file and fixed examples, folder
 * comparison on a real temporary folder with a symlink, and the UTF-8 repair of display text.
 */
#include "shell/commands/notes_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/testing/temp_folder.h"

namespace velinto::commands {
namespace {

// The same cases the page's path grammar is tested with; "shell" adds the reserved names.
TEST(NotesPath, SharedVectors) {
  auto text = testing::read_text(std::filesystem::path(VELINTO_SOURCE_DIR) / "tests/vectors/paths.json");
  auto vectors = nlohmann::json::parse(text);
  // Requires more than 30 cases, so a missing or truncated case list cannot pass with nothing
  // checked.
  ASSERT_GT(vectors["cases"].size(), 30u);
  for (const auto& c : vectors["cases"]) {
    const auto path = c["path"].get<std::string>();
    EXPECT_EQ(is_valid_notes_path(path), c["shell"].get<bool>()) << path;
  }
}

TEST(NotesPath, SegmentRule) {
  for (const char* good : {"a", "0", "COM10", "CONSOLE", "x.con", "a.b-c_d", "com0", "LPT"}) {
    EXPECT_TRUE(is_valid_segment(good)) << good;
  }
  for (const char* bad : {"", ".", "..", ".a", "a.", "a..b", "_a", "-a", "con.yjs", "Aux", "lpt3.x.y", "nul",
                          "COM1", "a b", "a/b", "ç"}) {
    EXPECT_FALSE(is_valid_segment(bad)) << bad;
  }
  EXPECT_TRUE(is_valid_segment(std::string(120, 'a')));
  EXPECT_FALSE(is_valid_segment(std::string(121, 'a')));
}

TEST(NotesFolderCompare, CanonicalOrComponentWise) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder / "a/b");
  EXPECT_TRUE(same_folder(folder / "a/b", folder / "a/./b"));
  EXPECT_TRUE(same_folder(folder / "a/b", folder / "a/../a/b"));
  // The link resolves to the same canonical folder, so the two differently written paths compare
  // equal.
  std::filesystem::create_directory_symlink(folder / "a", folder / "link");
  EXPECT_TRUE(same_folder(folder / "link/b", folder / "a/b"));
  // Missing folders compare as written.
  EXPECT_TRUE(same_folder(folder / "yok/x", folder / "yok/x"));
  // Neither path exists, so the "." is not resolved away and the component lists differ.
  EXPECT_FALSE(same_folder(folder / "yok/x", folder / "yok/./x"));
}

TEST(DisplayText, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(display_text("/home/ayşe/Notlar"), "/home/ayşe/Notlar");
  // A lone 0xE9 byte is not UTF-8 and becomes EF BF BD, the UTF-8 encoding of U+FFFD.
  EXPECT_EQ(display_text(std::string("/x/caf\xe9")), "/x/caf\xef\xbf\xbd");
}

}  // namespace
}  // namespace velinto::commands
