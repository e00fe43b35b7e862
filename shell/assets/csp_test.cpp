/*
 * Checks the exact policy an AssetServer derives from a bundle, that only HTML answers carry it,
 * where content_security_policy puts extra connect sources, and what it gives with no scripts.
 */
#include "shell/assets/csp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/assets/asset_server.h"
#include "shell/assets/test_support.h"

namespace velinto::assets {
namespace {

using testing::make_blob;

// Base64 SHA-256 of "" and of "abc".
constexpr std::string_view kEmptyHash = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
constexpr std::string_view kAbcHash = "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=";

// Splits a policy at each "; ". The last piece runs to the end because npos as a length means the
// rest, so the base policy plus script-src gives 8 pieces.
std::vector<std::string> directives(std::string_view policy) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = policy.find("; ", start);
    out.emplace_back(policy.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 2;
  }
}

class CspTest : public ::testing::Test {
 protected:
  // Two scripts with known hashes: theme.js holds "abc" and assets/a.js is empty. The HTML, CSS
  // and SVG files add no hash.
  std::vector<std::uint8_t> blob_ = make_blob({{"index.html", "<!doctype html>"},
                                               {"about.html", "<p>about"},
                                               {"theme.js", "abc"},
                                               {"assets/a.js", ""},
                                               {"assets/a.css", "body{}"},
                                               {"favicon.svg", "<svg/>"}});
  AssetServer server_{Bundle::parse(blob_).value()};
};

// "assets/a.js" sorts before "theme.js", so the empty file's hash comes first.
TEST_F(CspTest, ExactPolicyWithScriptHashesInPathOrder) {
  const std::string expected =
      "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
      "connect-src 'self' velinto: https://www.googleapis.com https://oauth2.googleapis.com; base-uri 'self'; "
      "form-action 'self'; script-src 'self' 'sha256-" +
      std::string(kEmptyHash) + "' 'sha256-" + std::string(kAbcHash) + "'";
  EXPECT_EQ(server_.content_security_policy(), expected);

  const std::vector<std::string> parts = directives(server_.content_security_policy());
  ASSERT_EQ(parts.size(), 8u);
  EXPECT_EQ(parts[2], "style-src 'self' 'unsafe-inline'");
  EXPECT_TRUE(parts[7].starts_with("script-src 'self' "));
}

TEST_F(CspTest, OnlyHtmlAnswersCarryIt) {
  // "/unknown/route" matches no file, yet it still gets the policy, so it is answered as an HTML
  // document.
  for (std::string_view html : {"/", "/about", "/unknown/route"}) {
    const Response response = server_.respond(html);
    EXPECT_EQ(response.header_count(kContentSecurityPolicy), 1u) << html;
    ASSERT_NE(response.header(kContentSecurityPolicy), nullptr) << html;
    EXPECT_EQ(*response.header(kContentSecurityPolicy), server_.content_security_policy()) << html;
  }
  // Scripts, styles and images get no policy header at all.
  for (std::string_view other : {"/theme.js", "/assets/a.js", "/assets/a.css", "/favicon.svg"}) {
    EXPECT_EQ(server_.respond(other).header(kContentSecurityPolicy), nullptr) << other;
  }
}

TEST(CspPolicyTest, ExtraConnectSourcesFollowTheGoogleHostsAndNothingElseChanges) {
  // Local fake servers as a test run would pass them. Both must follow the Google hosts in the
  // order given.
  const std::vector<std::string> fakes{"http://127.0.0.1:41000", "http://[::1]:41001"};
  const std::vector<std::string> parts = directives(content_security_policy({}, fakes));
  const std::vector<std::string> plain = directives(content_security_policy({}));
  // The extra sources must add no directive and change no directive but connect-src.
  ASSERT_EQ(parts.size(), plain.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].starts_with("connect-src ")) {
      EXPECT_EQ(parts[i], plain[i] + " http://127.0.0.1:41000 http://[::1]:41001");
    } else {
      EXPECT_EQ(parts[i], plain[i]);
    }
  }
}

TEST(CspPolicyTest, NoScriptsLeavesSelfOnly) {
  EXPECT_EQ(content_security_policy({}), std::string(kBasePolicy) + "; script-src 'self'");
}

}  // namespace
}  // namespace velinto::assets
