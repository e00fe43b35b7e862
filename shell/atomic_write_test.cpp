#include "shell/atomic_write.h"

#include <gtest/gtest.h>

#include <regex>

#include "shell/random_id.h"
#include "shell/testing/temp_folder.h"

namespace velinto {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

TEST(AtomicWrite, CreatesFoldersReplacesAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const auto target = folder / "agac/alt/ab12.yjs";
  ASSERT_TRUE(atomic_write(target, "ilk").has_value());
  ASSERT_TRUE(atomic_write(target, "ikinci, daha uzun").has_value());
  EXPECT_EQ(read_text(target), "ikinci, daha uzun");
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "ab12.yjs");
  }
  EXPECT_EQ(entries, 1);
}

TEST(AtomicWrite, EmptyAndBinaryContent) {
  TempFolder folder;
  ASSERT_TRUE(atomic_write(folder / "bos", "").has_value());
  EXPECT_EQ(read_text(folder / "bos"), "");
  const std::string binary("\0\xff\x01\n", 4);
  ASSERT_TRUE(atomic_write(folder / "ikili", binary).has_value());
  EXPECT_EQ(read_text(folder / "ikili"), binary);
}

TEST(AtomicWrite, FailureNamesTheSystemError) {
  TempFolder folder;
  write_text(folder / "dosya", "x");
  auto written = atomic_write(folder / "dosya/alt/y", "z");
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(std::regex_search(written.error(), std::regex(R"(\(os error \d+\)$)"))) << written.error();
  EXPECT_EQ(read_text(folder / "dosya"), "x");
}

TEST(RandomBase36, LengthAndAlphabet) {
  for (std::size_t length : {0u, 1u, 6u, 10u, 12u, 13u, 40u}) {
    std::string id = random_base36(length);
    EXPECT_EQ(id.size(), length);
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-z]*"))) << id;
  }
  EXPECT_NE(random_base36(10), random_base36(10));
}

}  // namespace
}  // namespace velinto
