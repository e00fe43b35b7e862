/*
 * Turns the page's relay call into a checked HTTP request, and its answer into bytes. ag_istek
 * checks local mode, the method, the address and its destination, and then the headers, in that
 * order. Only then does it build the request and a policy whose two checks relay_exchange applies
 * to every redirect and every connection. When any check fails, its message is returned and
 * nothing is sent.
 */
#include "shell/commands/relay.h"

#include <algorithm>
#include <array>

#include "shell/commands/notes_folder.h"
#include "shell/commands/relay_destination.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

constexpr std::array<std::string_view, 4> kMethods{"GET", "PUT", "POST", "DELETE"};

bool visible_ascii_or_tab(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

// A missing method, or one with a byte outside tab and visible ASCII, becomes GET; lower-case
// ASCII letters are raised, so "post" is accepted as POST.
Result<std::string> method_of(std::optional<std::string_view> yontem) {
  std::string method = yontem && visible_ascii_or_tab(*yontem) ? std::string(*yontem) : "GET";
  std::ranges::transform(method, method.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; });
  if (std::ranges::find(kMethods, method) == kMethods.end()) return fail("Bu istek türü desteklenmiyor.");
  return method;
}

Result<HeaderList> headers_of(std::optional<std::string_view> basliklar) {
  // Missing header text, or text with a byte outside tab and visible ASCII, gives an empty header
  // list rather than a failure.
  if (!basliklar || !visible_ascii_or_tab(*basliklar)) return HeaderList();
  auto headers = parse_header_object(*basliklar);
  // The framing headers are the client's to write: from the page they could name another
  // host than the one checked, or split the body into a second request.
  if (!headers || std::ranges::any_of(*headers, [](const auto& header) { return is_framing_header(header.first); })) {
    return fail("Başlıklar anlaşılamadı.");
  }
  // What HTTP cannot carry fails here, before anything is sent: a CR or LF in a value
  // would otherwise start a header of the page's making.
  for (const auto& [name, value] : *headers) {
    if (!is_header_name(name)) return fail("Sunucuya ulaşılamıyor: geçersiz başlık adı");
    if (!is_header_value(value)) return fail("Sunucuya ulaşılamıyor: \"" + name + "\" başlığının değeri geçersiz");
  }
  return std::move(*headers);
}

std::string failure_text(const RelayFailure& failure) {
  switch (failure.kind) {
    case RelayFailure::Kind::kClient:
      return "Güvenli bağlantı kurulamadı: " + failure.message;
    case RelayFailure::Kind::kTransport:
      return "Sunucuya ulaşılamıyor: " + failure.message;
    case RelayFailure::Kind::kBodyRead:
      return "Yanıt okunamadı: " + failure.message;
  }
  // Reached only for a kind outside the three cases above.
  return failure.message;
}

}  // namespace

Result<std::vector<std::uint8_t>> ag_istek(const Shell& shell, const std::vector<std::uint8_t>* raw_body,
                                          std::optional<std::string_view> yontem, std::optional<std::string_view> adres,
                                          std::optional<std::string_view> basliklar, const RelayLimits& limits) {
  if (!shell.local_mode) return fail(std::string(kServerModeText));
  auto method = method_of(yontem);
  if (!method) return fail(method.error());
  if (!adres || !visible_ascii_or_tab(*adres)) return fail("Adres belirtilmedi.");
  auto address = url::parse(*adres);
  if (!address) return fail("Adres anlaşılamadı.");
  // The test hook: plain http to this machine, only with outside configuration.
  const bool loopback_http = shell.outside.in_force();
  if (!is_relay_destination(*address, loopback_http)) return fail("Bu adrese istek gönderilemez.");
  auto headers = headers_of(basliklar);
  if (!headers) return fail(headers.error());

  RelayRequest request{.method = std::move(*method), .address = std::move(*address), .headers = std::move(*headers)};
  // PUT and POST always carry a body, which is empty when the page sent none; GET and DELETE carry
  // one only when the page sent bytes, and otherwise request.body stays unset.
  const bool has_body = raw_body != nullptr && !raw_body->empty();
  if (has_body || request.method == "PUT" || request.method == "POST") {
    request.body = raw_body != nullptr ? std::string(raw_body->begin(), raw_body->end()) : std::string();
  }
  // Both checks capture loopback_http by value, so the policy decides the same way for every hop
  // and connection of this call.
  const RelayPolicy policy{
      .may_redirect = [loopback_http](const url::Url& from,
                                      const url::Url& to) { return is_relay_redirect(from, to, loopback_http); },
      .may_connect =
          [loopback_http](const url::Url& hop, const sockaddr* address, std::size_t length) {
            return may_connect(hop, address_range(address, length), loopback_http);
          },
  };
  auto response = relay_exchange(std::move(request), policy, limits);
  if (!response) return fail(failure_text(response.error()));
  return encode_relay_answer(*response);
}

}  // namespace velinto::commands
