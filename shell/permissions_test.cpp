/*
 * Tests how allow and deny names are spelled, that the main window holds exactly one grant per
 * distinct command, and that a held deny overrides a held allow.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

#include <set>

namespace velinto::bridge {
namespace {

TEST(Permissions, NamesWriteUnderscoresAsHyphens) {
  EXPECT_EQ(allow_permission("depo_bilgi"), "allow-depo-bilgi");
  EXPECT_EQ(deny_permission("depo_klasor_degistir"), "deny-depo-klasor-degistir");
  EXPECT_EQ(allow_permission("get_server"), "allow-get-server");
}

TEST(Permissions, MainWindowHoldsEveryGrantAndNothingElse) {
  const Capability& main = main_capability();
  EXPECT_EQ(main.window_label, "main");
  // Proves the 21 names are distinct, so the permission set can match the array's size exactly on
  // the next line.
  EXPECT_EQ(std::set<std::string_view>(kAllCommands.begin(), kAllCommands.end()).size(), 21u);
  EXPECT_EQ(main.permissions.size(), kAllCommands.size());
  for (auto command : kAllCommands) EXPECT_TRUE(main.grants(command)) << command;
  // A name outside the list has no allow permission, so it is refused.
  EXPECT_FALSE(main.grants("format_disk"));
}

TEST(Permissions, DenyWinsOverAllow) {
  Capability c{.window_label = "main",
               .permissions = {allow_permission("kasa_oku"), deny_permission("kasa_oku"),
                               allow_permission("kasa_yaz")}};
  EXPECT_FALSE(c.grants("kasa_oku"));
  EXPECT_TRUE(c.grants("kasa_yaz"));
  // Holding neither permission also refuses.
  EXPECT_FALSE(c.grants("kasa_sil"));
}

}  // namespace
}  // namespace velinto::bridge
