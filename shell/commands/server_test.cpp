#include "shell/commands/server.h"

#include <gtest/gtest.h>

#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using velinto::testing::make_shell;
using velinto::testing::read_text;
using velinto::testing::ShellOptions;
using velinto::testing::TempFolder;
using velinto::testing::write_text;

constexpr const char* kDefault = "https://sunucu.velinto.app";

class ServerCommandTest : public ::testing::Test {
 protected:
  std::unique_ptr<Shell> shell(ShellOptions options = {}) { return make_shell(folder_, std::move(options)); }
  std::string settings_text() { return read_text(folder_ / "config/ayarlar.json"); }
  TempFolder folder_;
};

TEST_F(ServerCommandTest, LocalModeReportsTheAppOrigin) {
  auto s = shell();
  EXPECT_EQ(get_server(*s), (ServerRecord{"Velinto", "velinto://app", kDefault, false, false}));
  auto changed = set_server(*s, "  notlar.example.com  ");
  ASSERT_TRUE(changed.has_value()) << changed.error();
  EXPECT_EQ(*changed, (ServerRecord{"Velinto", "velinto://app", kDefault, true, false}));
  EXPECT_EQ(settings_text(), "{\n  \"server\": \"https://notlar.example.com\"\n}");
}

TEST_F(ServerCommandTest, ServerModeUsesTheStoredAddress) {
  auto s = shell({.local_mode = false});
  EXPECT_EQ(get_server(*s).url, kDefault);
  struct Case {
    const char* input;
    const char* stored;
  } cases[] = {
      {"  notlar.example.com  ", "https://notlar.example.com"},
      {"http://127.0.0.1:8080/yol", "http://127.0.0.1:8080"},
      {"https://notlar.example.com:8443/a?b=c#d", "https://notlar.example.com:8443"},
      {"http://localhost", "http://localhost"},
  };
  for (const auto& c : cases) {
    auto record = set_server(*s, c.input);
    ASSERT_TRUE(record.has_value()) << c.input << ": " << record.error();
    EXPECT_EQ(record->url, c.stored);
    EXPECT_TRUE(record->custom);
    EXPECT_EQ(s->settings.snapshot().server, c.stored);
    EXPECT_EQ(get_server(*s), *record);
  }
}

TEST_F(ServerCommandTest, DefaultAddressRemovesTheCustomValue) {
  auto s = shell({.local_mode = false, .settings = {.server = "https://eski.example.com", .close_to_tray = false}});
  for (const char* input : {"https://sunucu.velinto.app/baska/yol", "sunucu.velinto.app"}) {
    auto record = set_server(*s, input);
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(record->custom);
    EXPECT_EQ(record->url, kDefault);
    EXPECT_FALSE(s->settings.snapshot().server.has_value());
  }
  // Other fields are kept.
  EXPECT_EQ(settings_text(), "{\n  \"closeToTray\": false\n}");

  ASSERT_TRUE(set_server(*s, "https://yeni.example.com").has_value());
  auto reset = reset_server(*s);
  ASSERT_TRUE(reset.has_value());
  EXPECT_FALSE(reset->custom);
  EXPECT_EQ(reset->url, kDefault);
}

TEST_F(ServerCommandTest, InvalidAddressesAreRefusedAndChangeNothing) {
  auto s = shell({.local_mode = false, .settings = {.server = "https://eski.example.com"}});
  struct Case {
    const char* input;
    const char* error;
  } cases[] = {
      {"", "Sunucu adresi boş olamaz."},
      {"   ", "Sunucu adresi boş olamaz."},
      {"http://uzak.example.com", "Güvenli bağlantı gerekli: adres https:// ile başlamalı."},
      {"ftp://example.com", "Güvenli bağlantı gerekli: adres https:// ile başlamalı."},
      {"https://ayse:gizli@example.com", "Adreste kullanıcı adı ya da parola olamaz."},
      {"https://", "Bu adres anlaşılamadı. Örnek: https://notlar.example.com"},
  };
  for (const auto& c : cases) {
    auto record = set_server(*s, c.input);
    ASSERT_FALSE(record.has_value()) << c.input;
    EXPECT_EQ(record.error(), c.error) << c.input;
  }
  EXPECT_EQ(s->settings.snapshot().server, "https://eski.example.com");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "config/ayarlar.json"));
}

TEST_F(ServerCommandTest, OutsideAddressLocksTheSetting) {
  OutsideConfig outside;
  outside.server = normalize_server_address("https://disari.example.com").value();
  auto s = shell({.local_mode = false, .outside = outside, .settings = {.server = "https://eski.example.com"}});
  EXPECT_EQ(get_server(*s), (ServerRecord{"Velinto", "https://disari.example.com", kDefault, false, true}));
  const std::string locked = "Sunucu adresi dışarıdan verildiği için buradan değiştirilemez.";
  EXPECT_EQ(reset_server(*s).error(), locked);
  EXPECT_EQ(set_server(*s, "https://yeni.example.com").error(), locked);
  // The address rule speaks first.
  EXPECT_EQ(set_server(*s, " ").error(), "Sunucu adresi boş olamaz.");
  EXPECT_EQ(s->settings.snapshot().server, "https://eski.example.com");
}

TEST_F(ServerCommandTest, FailedSaveRejectsAndKeepsTheRecord) {
  write_text(folder_ / "config", "a file where the settings folder should be");
  auto s = shell({.local_mode = false});
  auto record = set_server(*s, "https://yeni.example.com");
  ASSERT_FALSE(record.has_value());
  EXPECT_TRUE(record.error().starts_with("Ayar klasörü açılamadı: ")) << record.error();
  EXPECT_FALSE(get_server(*s).custom);
}

TEST_F(ServerCommandTest, InvalidStoredValueIsIgnored) {
  auto s = shell({.local_mode = false, .settings = {.server = "http://uzak.example.com"}});
  auto record = get_server(*s);
  EXPECT_FALSE(record.custom);
  EXPECT_EQ(record.url, kDefault);
}

}  // namespace
}  // namespace velinto::commands
