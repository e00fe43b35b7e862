#include "shell/server_address.h"

#include <string>

#include "shell/url/utf8.h"

namespace velinto {

namespace {

constexpr std::string_view kEmpty = "Sunucu adresi boş olamaz.";
constexpr std::string_view kNotUnderstood =
    "Bu adres anlaşılamadı. Örnek: https://notlar.example.com";
constexpr std::string_view kUserInfo = "Adreste kullanıcı adı ya da parola olamaz.";
constexpr std::string_view kNotSecure = "Güvenli bağlantı gerekli: adres https:// ile başlamalı.";

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::u32string_view trim_white_space(std::u32string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

Result<url::Url> normalize_server_address(std::string_view text) {
  const std::u32string decoded = url::utf8_decode(text);
  std::string address = url::utf8_encode(trim_white_space(decoded));
  if (address.empty()) return fail(std::string(kEmpty));
  if (address.find("://") == std::string::npos) address.insert(0, "https://");

  auto parsed = url::parse(address);
  if (!parsed || !parsed->host || parsed->host->empty()) return fail(std::string(kNotUnderstood));
  if (!parsed->username.empty() || !parsed->password.empty()) return fail(std::string(kUserInfo));
  const std::string& host = *parsed->host;
  const bool loopback = host == "localhost" || host == "127.0.0.1" || host == "[::1]";
  if (parsed->scheme != "https" && !(parsed->scheme == "http" && loopback)) {
    return fail(std::string(kNotSecure));
  }
  return std::move(*parsed);
}

}  // namespace velinto
