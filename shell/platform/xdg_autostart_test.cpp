#include "shell/platform/xdg_autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
            "TryExec=/opt/Velinto Notlar/velinto\n"
            "Exec=\"/opt/Velinto Notlar/velinto\" --minimized\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(autostart.disable().has_value());
  EXPECT_EQ(autostart.enabled(), false);
  EXPECT_TRUE(autostart.disable().has_value()) << "disabling twice is no error";
}

TEST(XdgAutostart, QuotesAndEscapesTheProgramForTheEntryFormat) {
  struct Case {
    std::filesystem::path program;
    std::string try_exec;
    std::string exec;
  };
  const Case cases[] = {
      {"velinto", "TryExec=velinto\n", "Exec=velinto --minimized\n"},
      {"/usr/bin/velinto", "TryExec=/usr/bin/velinto\n", "Exec=/usr/bin/velinto --minimized\n"},
      {"/x/a\"b$c`d\\e%f", "TryExec=/x/a\"b$c`d\\\\e%f\n", "Exec=\"/x/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\" --minimized\n"},
      // A line break must not end the value (and start a line of the path's choosing).
      {"/x/a\nExec=rm", "TryExec=/x/a\\nExec=rm\n", "Exec=\"/x/a\\nExec=rm\" --minimized\n"},
  };
  for (const auto& c : cases) {
    XdgAutostart autostart("/a", "id", "Velinto", c.program);
    const std::string text = autostart.entry_text();
    EXPECT_NE(text.find("\n" + c.try_exec), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + c.exec), std::string::npos) << text;
  }
}

// The desktops' own checker reads the entries we write, quoting included.
TEST(XdgAutostart, EntriesPassTheDesktopEntryValidator) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  }
  testing::TempFolder folder;
  for (const std::filesystem::path program : {"velinto", "/opt/Velinto Notlar/velinto", "/x/a\"b$c`d\\e%f"}) {
    XdgAutostart autostart(folder / "autostart", "com.velinto.app", "Velinto", program);
    ASSERT_TRUE(autostart.enable().has_value());
    const std::string command = "desktop-file-validate '" + autostart.entry_path().string() + "' >&2";
    EXPECT_EQ(std::system(command.c_str()), 0) << program << "\n" << autostart.entry_text();
  }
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
