#include "shell/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velinto {
namespace {

EnvLookup fake_env(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(OutsideConfig, NotesFolderMustBeAbsoluteAndIsTakenAsGiven) {
  struct Case {
    const char* value;
    std::optional<std::string> expected;
  } cases[] = {
      {"/srv/notlar", "/srv/notlar"},
      {"/srv/notlar ", "/srv/notlar "},  // untrimmed
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"notlar", std::nullopt},
      {"./notlar", std::nullopt},
      {" /srv/notlar", std::nullopt},  // not absolute as given
  };
  for (const auto& c : cases) {
    auto config = read_outside_config(fake_env({{"KAVRAK_KLASOR", c.value}}));
    EXPECT_EQ(config.notes_folder.transform([](auto& p) { return p.string(); }), c.expected) << c.value;
    EXPECT_EQ(config.in_force(), c.expected.has_value()) << c.value;
  }
}

TEST(OutsideConfig, DeviceIdIsOneToSixteenLettersAndDigits) {
  struct Case {
    const char* value;
    std::optional<std::string> expected;
  } cases[] = {
      {"a", "a"},
      {"Laptop7", "Laptop7"},
      {"0123456789abcdef", "0123456789abcdef"},
      {" pc1 ", "pc1"},
      {"0123456789abcdefg", std::nullopt},  // 17 characters
      {"pc-1", std::nullopt},
      {"pc_1", std::nullopt},
      {"bilgisayarım", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) {
    auto config = read_outside_config(fake_env({{"KAVRAK_CIHAZ", c.value}}));
    EXPECT_EQ(config.device_id, c.expected) << c.value;
    EXPECT_FALSE(config.in_force()) << "a device id alone is no outside configuration";
  }
}

TEST(OutsideConfig, ServerIsNormalisedOrIgnored) {
  auto accepted = read_outside_config(fake_env({{"KAVRAK_SERVER", "  Notlar.Example.com/yol?x#y "}}));
  ASSERT_TRUE(accepted.server.has_value());
  EXPECT_EQ(accepted.server->origin(), "https://notlar.example.com");
  EXPECT_TRUE(accepted.in_force());

  for (const char* bad : {"", "   ", "http://example.com", "https://u:p@example.com", "https://"}) {
    auto config = read_outside_config(fake_env({{"KAVRAK_SERVER", bad}}));
    EXPECT_FALSE(config.server.has_value()) << bad;
    EXPECT_FALSE(config.in_force()) << bad;
  }
}

TEST(OutsideConfig, StartupTraceOnlyWithOutsideConfiguration) {
  struct Case {
    std::map<std::string, std::string> env;
    bool expected;
  } cases[] = {
      {{{"KAVRAK_ACILIS_IZI", "1"}, {"KAVRAK_KLASOR", "/srv/notlar"}}, true},
      {{{"KAVRAK_ACILIS_IZI", "evet"}, {"KAVRAK_SERVER", "notlar.example.com"}}, true},
      {{{"KAVRAK_ACILIS_IZI", "1"}}, false},
      {{{"KAVRAK_ACILIS_IZI", "1"}, {"KAVRAK_CIHAZ", "pc1"}}, false},
      {{{"KAVRAK_ACILIS_IZI", "1"}, {"KAVRAK_KLASOR", "notlar"}}, false},  // folder not accepted
      {{{"KAVRAK_ACILIS_IZI", "1"}, {"KAVRAK_SERVER", "http://example.com"}}, false},
      {{{"KAVRAK_ACILIS_IZI", "  "}, {"KAVRAK_KLASOR", "/srv/notlar"}}, false},
      {{{"KAVRAK_KLASOR", "/srv/notlar"}}, false},
  };
  for (const auto& c : cases) {
    auto config = read_outside_config(fake_env(c.env));
    std::string described;
    for (const auto& [name, value] : c.env) described += name + "=" + value + " ";
    EXPECT_EQ(config.startup_trace, c.expected) << described;
  }
}

TEST(OutsideConfig, DriveSettingsOnlyWithOutsideConfiguration) {
  const std::string settings = R"({"googleClientId":"test","googleApi":"http://127.0.0.1:9000"})";
  struct Case {
    std::map<std::string, std::string> env;
    bool expected;
  } cases[] = {
      {{{"KAVRAK_BULUT", settings}, {"KAVRAK_KLASOR", "/srv/notlar"}}, true},
      {{{"KAVRAK_BULUT", settings}, {"KAVRAK_SERVER", "notlar.example.com"}}, true},
      {{{"KAVRAK_BULUT", settings}}, false},
      {{{"KAVRAK_BULUT", settings}, {"KAVRAK_CIHAZ", "pc1"}}, false},
      {{{"KAVRAK_BULUT", settings}, {"KAVRAK_KLASOR", "notlar"}}, false},  // folder not accepted
      {{{"KAVRAK_BULUT", R"({"googleApi":"https://www.googleapis.com"})"}, {"KAVRAK_KLASOR", "/srv/notlar"}}, false},
  };
  for (const auto& c : cases) {
    auto config = read_outside_config(fake_env(c.env));
    std::string described;
    for (const auto& [name, value] : c.env) described += name + "=" + value + " ";
    ASSERT_EQ(config.drive.has_value(), c.expected) << described;
    if (c.expected) {
      EXPECT_EQ(config.drive->origins, std::vector<std::string>{"http://127.0.0.1:9000"}) << described;
    }
  }
}

TEST(OutsideConfig, UnsetVariablesGiveNothing) {
  auto config = read_outside_config(fake_env({}));
  EXPECT_FALSE(config.server || config.notes_folder || config.device_id || config.startup_trace || config.drive);
  EXPECT_FALSE(config.in_force());
}

}  // namespace
}  // namespace velinto
