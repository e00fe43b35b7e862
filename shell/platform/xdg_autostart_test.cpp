#include "shell/platform/xdg_autostart.h"

#include <gtest/gtest.h>

#include "shell/testing/temp_folder.h"

namespace velinto::platform {
namespace {

TEST(XdgAutostart, EnableWritesTheEntryAndDisableRemovesIt) {
  testing::TempFolder folder;
  XdgAutostart autostart(folder / "autostart", "com.velinto.app", "Velinto", "/opt/Velinto Notlar/velinto");
  EXPECT_EQ(autostart.enabled(), false);
  ASSERT_TRUE(autostart.enable().has_value());
  EXPECT_EQ(autostart.enabled(), true);
  EXPECT_EQ(testing::read_text(folder / "autostart/com.velinto.app.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Velinto\n"
            "Exec=\"/opt/Velinto Notlar/velinto\" --minimized\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(autostart.disable().has_value());
  EXPECT_EQ(autostart.enabled(), false);
  EXPECT_TRUE(autostart.disable().has_value()) << "disabling twice is no error";
}

TEST(XdgAutostart, QuotesTheExecutableForTheEntryFormat) {
  XdgAutostart autostart("/a", "id", "Velinto", "/x/a\"b$c`d\\e%f");
  EXPECT_NE(autostart.entry_text().find("Exec=\"/x/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\" --minimized\n"),
            std::string::npos)
      << autostart.entry_text();
}

TEST(XdgAutostart, FailuresAreReported) {
  testing::TempFolder folder;
  testing::write_text(folder / "autostart", "a file where the folder should be");
  XdgAutostart autostart(folder / "autostart", "com.velinto.app", "Velinto", "/usr/bin/velinto");
  EXPECT_FALSE(autostart.enable().has_value());
  EXPECT_EQ(autostart.enabled(), std::nullopt);
}

}  // namespace
}  // namespace velinto::platform
