#include "shell/server_address.h"

#include <gtest/gtest.h>

namespace velinto {
namespace {

constexpr const char* kEmpty = "Sunucu adresi boş olamaz.";
constexpr const char* kNotUnderstood = "Bu adres anlaşılamadı. Örnek: https://notlar.example.com";
constexpr const char* kUserInfo = "Adreste kullanıcı adı ya da parola olamaz.";
constexpr const char* kNotSecure = "Güvenli bağlantı gerekli: adres https:// ile başlamalı.";

TEST(ServerAddress, AcceptedAddressesBecomeTheirOrigin) {
  struct Case {
    const char* text;
    const char* origin;
  };
  const Case cases[] = {
      {"notlar.example.com", "https://notlar.example.com"},
      {"  notlar.example.com \t", "https://notlar.example.com"},
      {"\u00a0\u3000notlar.example.com\u2028\u0085", "https://notlar.example.com"},  // Unicode blanks
      {"notlar.example.com/x", "https://notlar.example.com"},
      {"https://notlar.example.com/a/b?c=d#e", "https://notlar.example.com"},
      {"https://x.com:443/a", "https://x.com"},
      {"https://x.com:0443", "https://x.com"},
      {"https://x.com:8443/", "https://x.com:8443"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://[::1]/", "http://[::1]"},
      {"http://localhost", "http://localhost"},
      {"http://LOCALHOST:3000/notlar", "http://localhost:3000"},
      {"http://127.1", "http://127.0.0.1"},       // the same loopback address, normalised
      {"http://[0:0::1]:80", "http://[::1]"},
      {"https://localhost", "https://localhost"},
      {"localhost:8080", "https://localhost:8080"},
      {"HTTPS://NOTLAR.Example.COM", "https://notlar.example.com"},
      {"https://İstanbul.example", "https://xn--istanbul-o0e.example"},
      {"şeker.com.tr", "https://xn--eker-45a.com.tr"},
      {"https://@x.com", "https://x.com"},  // an empty user part names no user
      {"https://x.com?@evil.example", "https://x.com"},
      {"https:///x", "https://x"},  // special schemes skip any number of slashes
  };
  for (const Case& c : cases) {
    auto address = normalize_server_address(c.text);
    ASSERT_TRUE(address.has_value()) << c.text << ": " << address.error();
    EXPECT_EQ(address->origin(), c.origin) << c.text;
  }
}

TEST(ServerAddress, RefusalsFollowTheRuleOrder) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", kEmpty},
      {"   ", kEmpty},
      {"\t\n\u3000\u00a0", kEmpty},
      {"https://", kNotUnderstood},
      {"http://", kNotUnderstood},     // not understood comes before not secure
      {"https:///", kNotUnderstood},
      {"://x.com", kNotUnderstood},
      {"https://a b.com", kNotUnderstood},
      {"https://x.com:65536", kNotUnderstood},
      {"https://[::1", kNotUnderstood},
      {"file:///x", kNotUnderstood},   // an empty host
      {"sc://", kNotUnderstood},
      {"foo:bar", kNotUnderstood},     // "https://foo:bar": not a port
      {"https://xn--a.com", kNotUnderstood},
      {"https://user:pass@x.com", kUserInfo},
      {"https://user@x.com", kUserInfo},
      {"https://:pass@x.com", kUserInfo},
      {"user:pass@x.com", kUserInfo},
      {"http://user@localhost", kUserInfo},  // user info comes before the scheme check
      {"ftp://user@x.com", kUserInfo},
      {"http://x.com", kNotSecure},
      {"http://notlar.example.com:8080/", kNotSecure},
      {"ftp://x", kNotSecure},
      {"ws://localhost", kNotSecure},
      {"wss://x.com", kNotSecure},
      {"foo://x.com", kNotSecure},
      {"http://127.0.0.2", kNotSecure},
      {"http://localhost.", kNotSecure},
      {"http://[::2]", kNotSecure},
      {"http://localhost.example.com", kNotSecure},
  };
  for (const Case& c : cases) {
    auto address = normalize_server_address(c.text);
    ASSERT_FALSE(address.has_value()) << c.text << " gave " << address->origin();
    EXPECT_EQ(address.error(), c.error) << c.text;
  }
}

TEST(ServerAddress, KeepsTheParsedAddress) {
  auto address = normalize_server_address(" https://Notlar.Example.com:8443/yol ");
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->scheme, "https");
  EXPECT_EQ(address->host, "notlar.example.com");
  EXPECT_EQ(address->port, 8443);
  EXPECT_TRUE(address->username.empty() && address->password.empty());
  auto same = normalize_server_address("notlar.example.com:8443");
  ASSERT_TRUE(same.has_value());
  EXPECT_TRUE(url::same_origin(*address, *same));
  auto other_port = normalize_server_address("notlar.example.com");
  ASSERT_TRUE(other_port.has_value());
  EXPECT_FALSE(url::same_origin(*address, *other_port));
}

}  // namespace
}  // namespace velinto
