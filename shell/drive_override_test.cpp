#include "shell/drive_override.h"

#include <gtest/gtest.h>

namespace velinto {
namespace {

TEST(DriveOverride, TakesRegistrationsAndLoopbackOriginsInOrder) {
  auto drive = parse_drive_override(R"({
    "googleClientId": "velinto-test.apps.googleusercontent.com",
    "googleClientSecret": "test-secret",
    "googleAccounts": "http://127.0.0.1:41000",
    "googleOAuth": "http://127.0.0.1:41000",
    "googleApi": "http://[::1]:41001",
    "dropboxAppKey": "",
    "dropboxApi": "http://localhost:41002"
  })");
  ASSERT_TRUE(drive.has_value());
  EXPECT_EQ(drive->settings, (std::vector<std::pair<std::string, std::string>>{
                                 {"googleClientId", "velinto-test.apps.googleusercontent.com"},
                                 {"googleClientSecret", "test-secret"},
                                 {"googleAccounts", "http://127.0.0.1:41000"},
                                 {"googleOAuth", "http://127.0.0.1:41000"},
                                 {"googleApi", "http://[::1]:41001"},
                                 {"dropboxAppKey", ""},
                                 {"dropboxApi", "http://localhost:41002"},
                             }));
  EXPECT_EQ(drive->origins,
            (std::vector<std::string>{"http://127.0.0.1:41000", "http://[::1]:41001", "http://localhost:41002"}));

  auto empty = parse_drive_override("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->settings.empty() && empty->origins.empty());
}

// A host that is not this machine would receive the grant of whoever signs in.
TEST(DriveOverride, RefusesAnythingButPlainOriginsOnThisMachine) {
  const char* refused[] = {
      R"({"googleApi":"https://www.googleapis.com"})",
      R"({"googleApi":"http://example.com:8080"})",
      R"({"googleApi":"https://127.0.0.1:8443"})",
      R"({"googleApi":"http://127.0.0.1"})",              // no port
      R"({"googleApi":"http://127.0.0.1:80"})",           // the default port is no port
      R"({"googleApi":"http://127.0.0.1:9000/"})",        // not an origin
      R"({"googleApi":"http://127.0.0.1:9000/drive"})",
      R"({"googleApi":"http://127.0.0.1:9000?x=1"})",
      R"({"googleApi":"http://u:p@127.0.0.1:9000"})",
      R"({"googleApi":"http://127.1:9000"})",             // another spelling of the host
      R"({"googleApi":"http://LOCALHOST:9000"})",
      R"({"googleApi":"http://localhost.example.com:9000"})",
      R"({"googleApi":"http://127.0.0.1:9000@evil.example"})",
      R"({"googleApi":""})",
      R"({"googleApi":9000})",
      R"({"googleClientId":"id with space"})",
      R"({"googleClientId":"kimlik-ş"})",
      R"({"googleClientId":null})",
      R"({"microsoftGraph":"http://127.0.0.1:9000"})",    // unknown key
      R"(["googleApi"])",
      R"("http://127.0.0.1:9000")",
      R"({"googleApi":"http://127.0.0.1:9000")",          // broken JSON
      "",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_drive_override(text).has_value()) << text;
}

TEST(DriveOverride, ScriptDefinesTheSettingsOnce) {
  auto drive = parse_drive_override(R"({"googleClientId":"a\"b","googleApi":"http://127.0.0.1:9000"})");
  ASSERT_TRUE(drive.has_value());
  EXPECT_EQ(drive_override_script(*drive),
            "(function () {\n"
            "  if (window.__kavrakBulut) return;\n"
            "  Object.defineProperty(window, '__kavrakBulut', { value: Object.freeze("
            R"({"googleClientId":"a\"b","googleApi":"http://127.0.0.1:9000"})"
            "), writable: false, configurable: false });\n"
            "})();");
}

}  // namespace
}  // namespace velinto
