/*
 * Table-driven checks of parse_accelerator. Accepted texts must give the exact GTK string, and
 * refused texts must give the exact error message. The messages show the lower-cased part, which
 * is why "Ctrl+F25" expects "f25" while "Ş" appears unchanged.
 */
#include "shell/tray/accelerator.h"

#include <gtest/gtest.h>

namespace velinto::tray {
namespace {

TEST(Accelerator, Parses) {
  struct Case {
    const char* text;
    const char* gtk;
  } cases[] = {
      {"Ctrl+Alt+N", "<Control><Alt>n"},
      {"ctrl+shift+k", "<Control><Shift>k"},
      {"CommandOrControl+Shift+1", "<Control><Shift>1"},
      {"Super+F12", "<Super>F12"},
      {"Alt+Space", "<Alt>space"},
      {"Ctrl+Ctrl+Plus", "<Control>plus"},
      {"Option+PageDown", "<Alt>Page_Down"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    // ASSERT stops the test at the first text that fails to parse and prints its error, so the
    // next line never dereferences a failed Result.
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.gtk) << c.text;
  }
}

TEST(Accelerator, RefusesWhatDoesNotParse) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"N", "kısayolda değiştirici tuş yok: N"},
      {"Ctrl+", "bilinmeyen tuş: "},
      {"Hyper+N", "bilinmeyen değiştirici tuş: hyper"},
      {"Ctrl+Alt+Ş", "bilinmeyen tuş: Ş"},
      {"Ctrl+F25", "bilinmeyen tuş: f25"},
      {"Ctrl+F0", "bilinmeyen tuş: f0"},
      {"Ctrl+NN", "bilinmeyen tuş: nn"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace velinto::tray
