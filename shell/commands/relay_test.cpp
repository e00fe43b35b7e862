/*
 * Exercises the relay end to end against a loopback HTTP server: the page-level ag_istek call,
 * relay_exchange driven directly with a policy, and the destination and address-range helpers on
 * their own. The fixture builds two shells over one temporary folder; one has a notes folder given
 * from outside, which is what lets loopback http through, and the other has none. decode unpacks
 * the framed answer ag_istek returns. After each call the tests read server.requests() to see what
 * actually reached the wire, and that is how they show that refused requests sent nothing.
 */
#include "shell/commands/relay.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <thread>

#include "shell/commands/relay_address.h"
#include "shell/commands/relay_destination.h"
#include "shell/testing/loopback_http_server.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using testing::CannedResponse;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using Bytes = std::vector<std::uint8_t>;

// The exact refusal ag_istek gives when the shell is built with local_mode false. The PATCH call
// without an address gets the same text, so the mode is checked before the method or the address.
constexpr std::string_view kServerModeText =
    "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";

// One unpacked answer frame; header_length is kept apart from header_json so a test can check that
// the prefix matches the JSON's real size.
struct Decoded {
  std::uint16_t status = 0;
  std::uint32_t header_length = 0;
  std::string header_json;
  std::string body;
};

// Frame layout: two bytes of status, then four bytes of header length, both big-endian, then the
// header JSON, then the body to the end. For example, a 204 with no headers is 00 CC, 00 00 00 02,
// "{}", so 8 bytes in all.
Decoded decode(const Bytes& bytes) {
  Decoded out;
  EXPECT_GE(bytes.size(), 6u);
  // A frame too short for the fixed prefix is already recorded as a failure above; the zeroed
  // Decoded then makes the caller's comparisons fail instead of reading past the end.
  if (bytes.size() < 6) return out;
  // Status 401 arrives as 0x01 0x91: (1 << 8) | 145.
  out.status = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  out.header_length = static_cast<std::uint32_t>(bytes[2]) << 24 | static_cast<std::uint32_t>(bytes[3]) << 16 |
                      static_cast<std::uint32_t>(bytes[4]) << 8 | bytes[5];
  EXPECT_LE(6 + out.header_length, bytes.size());
  out.header_json.assign(bytes.begin() + 6, bytes.begin() + 6 + out.header_length);
  // The body has no length of its own; it is whatever follows the header JSON.
  out.body.assign(bytes.begin() + 6 + out.header_length, bytes.end());
  return out;
}

// Copies the UTF-8 bytes, so "gövde" gives 6 bytes because ö takes two, and that count is the
// Content-Length the tests expect.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

class RelayTest : public ::testing::Test {
 protected:
  // The shells are built from folder_, which works only because folder_ is declared before them
  // and members are initialised in declaration order.
  RelayTest()
      : outside_shell_(testing::make_shell(folder_, {.outside = {.notes_folder = folder_ / "notlar"}})),
        plain_shell_(testing::make_shell(folder_)) {}

  // The page's call: raw body (or JSON when null) and the three headers.
  Result<Bytes> call(const Shell& shell, const Bytes* body, std::optional<std::string> yontem,
                     std::optional<std::string> adres, std::optional<std::string> basliklar = std::nullopt) {
    // Uses the default RelayLimits; tests that need small limits call ag_istek themselves.
    return ag_istek(shell, body, yontem, adres, basliklar);
  }
  // This overload always uses outside_shell_ and puts the body last, so most tests pass just a
  // method, an address and perhaps headers.
  Result<Bytes> call(std::optional<std::string> yontem, std::optional<std::string> adres,
                     std::optional<std::string> basliklar = std::nullopt, const Bytes* body = nullptr) {
    return call(*outside_shell_, body, std::move(yontem), std::move(adres), std::move(basliklar));
  }

  // Must stay declared above both shells; see the constructor.
  testing::TempFolder folder_;
  std::unique_ptr<Shell> outside_shell_;
  std::unique_ptr<Shell> plain_shell_;
};

// The answer is fixed; the tests judge by what the server received, not by what it sent back.
CannedResponse echo(const ReceivedRequest&) { return {.status = 200, .body = "ok"}; }

// Each case must reach the server exactly once, and each refused method not at all; the count at
// the end checks both.
TEST_F(RelayTest, MethodsAreUpperCasedAndSentWithBodiesOnlyWhereDue) {
  LoopbackHttpServer server(echo);
  const Bytes empty;
  const Bytes data = bytes_of("gövde");
  struct Case {
    std::optional<std::string> yontem;
    const Bytes* body;
    std::string method;                         // what the server saw
    std::optional<std::string> content_length;  // its Content-Length header, if any
    std::string received;
  };
  // A missing or non-ASCII method falls back to GET, and case is folded. POST always carries a
  // Content-Length, even 0. A null body stands for the JSON body and counts as empty. GET and
  // DELETE send a body only when it is non-empty: 6 bytes for "gövde".
  const Case cases[] = {
      {std::nullopt, nullptr, "GET", std::nullopt, ""},  // missing method, JSON body
      {"get", &empty, "GET", std::nullopt, ""},           // GET with an empty body sends none
      {"GÉT", &empty, "GET", std::nullopt, ""},           // not visible ASCII: the default
      {"post", &empty, "POST", "0", ""},                  // POST always sends a body, maybe empty
      {"POST", nullptr, "POST", "0", ""},                 // a JSON body counts as empty
      {"Put", &data, "PUT", std::to_string(data.size()), "gövde"},
      {"delete", &empty, "DELETE", std::nullopt, ""},
      {"DELETE", &data, "DELETE", std::to_string(data.size()), "gövde"},
      {"GET", &data, "GET", std::to_string(data.size()), "gövde"},  // a GET with a body sends it
  };
  for (const Case& c : cases) {
    auto answer = call(*outside_shell_, c.body, c.yontem, server.url("/yol"));
    ASSERT_TRUE(answer) << answer.error();
    // back() is the request this case made, because each accepted call adds exactly one.
    const ReceivedRequest seen = server.requests().back();
    const std::string label = c.yontem.value_or("(none)");
    EXPECT_EQ(seen.method, c.method) << label;
    EXPECT_EQ(seen.header("content-length"), c.content_length) << label;
    EXPECT_EQ(seen.body, c.received) << label;
    // libcurl's own form type never slips in when the page named none.
    EXPECT_EQ(seen.header("content-type"), std::nullopt) << label;
  }
  // Unknown methods, an empty one and one with a trailing space are refused before any connection,
  // with the same text.
  for (const char* refused : {"patch", "", "HEAD", "OPTIONS", "GET "}) {
    EXPECT_EQ(call(refused, server.url("/")), fail("Bu istek türü desteklenmiyor.")) << refused;
  }
  // Nine cases, nine requests: none of the five refused calls reached the server.
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(RelayTest, AnyStatusIsAnAnswerFramedWithOnlyTwoHeaders) {
  LoopbackHttpServer server([](const ReceivedRequest& request) -> CannedResponse {
    if (request.target == "/bos") return {.status = 204};
    // Only content-type and retry-after pass into the frame, with lower-cased names. Of the two
    // Content-Type headers, the first one's value is kept, and X-Other is dropped.
    return {.status = 401,
            .headers = {{"X-Other", "1"}, {"Retry-After", "120"}, {"Content-Type", "application/json"},
                        {"content-type", "text/plain"}},
            .body = R"({"error":"expired_token"})"};
  });
  auto answer = call("GET", server.url("/hata"));
  ASSERT_TRUE(answer) << answer.error();
  Decoded decoded = decode(*answer);
  EXPECT_EQ(decoded.status, 401);
  // content-type is listed first even though Retry-After came first on the wire.
  EXPECT_EQ(decoded.header_json, R"({"content-type":"application/json","retry-after":"120"})");
  EXPECT_EQ(decoded.header_length, decoded.header_json.size());
  EXPECT_EQ(decoded.body, R"({"error":"expired_token"})");

  answer = call("GET", server.url("/bos"));
  ASSERT_TRUE(answer) << answer.error();
  decoded = decode(*answer);
  EXPECT_EQ(decoded.status, 204);
  // An empty header map is "{}", 2 bytes; with no body the frame is 6 + 2 + 0 = 8 bytes, as
  // checked below.
  EXPECT_EQ(decoded.header_length, 2u);
  EXPECT_EQ(decoded.header_json, "{}");
  EXPECT_EQ(decoded.body, "");
  EXPECT_EQ(answer->size(), 8u);
}

TEST_F(RelayTest, PageHeadersAreSentAndBadOnesStopTheRequestBeforeSending) {
  LoopbackHttpServer server(echo);
  // An empty value such as X-Bos must still arrive as a present, empty header, not vanish.
  auto answer = call("POST", server.url("/"),
                     R"({"Authorization":"Bearer t","Content-Type":"application/octet-stream","Dropbox-API-Arg":"{\"path\":\"/a\"}","X-Bos":""})");
  ASSERT_TRUE(answer) << answer.error();
  ReceivedRequest seen = server.requests().back();
  EXPECT_EQ(seen.header("authorization"), "Bearer t");
  EXPECT_EQ(seen.header("content-type"), "application/octet-stream");
  EXPECT_EQ(seen.header("dropbox-api-arg"), R"({"path":"/a"})");
  EXPECT_EQ(seen.header("x-bos"), "");

  // Not a JSON object of strings.
  for (const char* bad : {R"({"A":1})", R"(["A","b"])", "{", R"({"A":null})", R"("A")"}) {
    // Input that is not a JSON object of strings gets the header-parse refusal.
    EXPECT_EQ(call("GET", server.url("/"), bad), fail("Başlıklar anlaşılamadı.")) << bad;
  }
  // Names and values HTTP cannot carry; JSON escapes make CR and LF possible here.
  for (const char* bad : {R"({"X-A":"1\r\nX-Injected: 1"})", R"({"X-A":"1\nX"})", R"({"X A":"1"})",
                          R"({"X:A":"1"})", R"({"":"1"})", R"({"X-A\r\nB":"1"})", R"({"X-A":"\u0000"})"}) {
    // These pass JSON parsing but carry CR, LF, NUL, a space, a colon or an empty name, so they
    // are refused with the transport text before sending; the count at the end shows nothing went
    // out.
    auto refused = call("GET", server.url("/"), bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_TRUE(refused.error().starts_with("Sunucuya ulaşılamıyor: ")) << refused.error();
  }
  // The headers that frame the request are the client's alone.
  for (const char* framing : {R"({"Host":"api.dropboxapi.com"})", R"({"content-length":"0"})",
                              R"({"Transfer-Encoding":"chunked"})", R"({"CONNECTION":"keep-alive"})",
                              R"({"X-A":"1","hOsT":"x"})"}) {
    // Host, Content-Length, Transfer-Encoding and Connection are refused in any letter case, even
    // next to a valid header.
    EXPECT_EQ(call("POST", server.url("/"), framing), fail("Başlıklar anlaşılamadı.")) << framing;
  }
  // A header text with characters outside visible ASCII is ignored, not refused.
  ASSERT_TRUE(call("GET", server.url("/"), R"({"X-Ad":"ş"})"));
  EXPECT_EQ(server.requests().back().header("x-ad"), std::nullopt);
  // The first POST and the GET with the dropped header; every refused call above sent nothing.
  EXPECT_EQ(server.requests().size(), 2u);  // nothing refused reached the server
}

TEST_F(RelayTest, RedirectsAreFollowedWithoutAuthorizationUpToFive) {
  LoopbackHttpServer server([](const ReceivedRequest& request) -> CannedResponse {
    if (request.target == "/gecici") return {.status = 307, .headers = {{"Location", "/son"}}};
    if (request.target == "/baska") return {.status = 303, .headers = {{"Location", "/son?x=1"}}};
    if (request.target.starts_with("/dongu")) {
      // substr(6) drops "/dongu" to leave the counter, so /dongu1 leads to /dongu2 and so on
      // without end.
      const int n = std::stoi(request.target.substr(6));
      return {.status = 302, .headers = {{"Location", "/dongu" + std::to_string(n + 1)}}};
    }
    // An absolute redirect to another host over plain http, and below it a redirect to another
    // scheme; neither may be followed.
    if (request.target == "/uzak") return {.status = 301, .headers = {{"Location", "http://example.com/"}}};
    if (request.target == "/ftp") return {.status = 302, .headers = {{"Location", "ftp://127.0.0.1/"}}};
    return {.status = 200, .body = "son"};
  });
  const Bytes body = bytes_of("veri");
  // 307 keeps PUT and its body. Authorization is dropped even on the same origin, while X-Kalan, a
  // same-origin header, is kept.
  auto answer = call("PUT", server.url("/gecici"), R"({"Authorization":"Bearer gizli","X-Kalan":"1"})", &body);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(decode(*answer).body, "son");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].target, "/son");
  EXPECT_EQ(seen[1].method, "PUT");  // 307 keeps method and body
  EXPECT_EQ(seen[1].body, "veri");
  EXPECT_EQ(seen[1].header("authorization"), std::nullopt);
  EXPECT_EQ(seen[1].header("x-kalan"), "1");

  // After a 303 the method becomes GET and the body goes, and with it the page's Content-Type.
  answer = call("POST", server.url("/baska"), R"({"Authorization":"Bearer gizli","Content-Type":"text/plain"})", &body);
  ASSERT_TRUE(answer) << answer.error();
  seen = server.requests();
  EXPECT_EQ(seen.back().method, "GET");  // 303 continues as GET without the body
  EXPECT_EQ(seen.back().target, "/son?x=1");
  EXPECT_EQ(seen.back().body, "");
  EXPECT_EQ(seen.back().header("authorization"), std::nullopt);
  EXPECT_EQ(seen.back().header("content-type"), std::nullopt);

  // Five redirects are followed; the sixth fails the request.
  answer = call("GET", server.url("/dongu1"));
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Sunucuya ulaşılamıyor: ")) << answer.error();
  // Four requests came from the two calls above. Then /dongu1 through /dongu6 is six requests:
  // five redirects are followed, and the sixth, towards /dongu7, fails without being sent.
  EXPECT_EQ(server.requests().size(), 4u + 6u);
  EXPECT_EQ(server.requests().back().target, "/dongu6");

  // A redirect may not lead where the request itself could not go in plain http or
  // another scheme.
  for (const char* path : {"/uzak", "/ftp"}) {
    answer = call("GET", server.url(path));
    ASSERT_FALSE(answer) << path;
    EXPECT_TRUE(answer.error().starts_with("Sunucuya ulaşılamıyor: ")) << answer.error();
  }
  // /uzak and /ftp each reach the server once, with the redirect itself; 10 + 2 = 12.
  EXPECT_EQ(server.requests().size(), 12u);
}

// Redirects from a loopback server to loopback addresses in their many spellings: a
// request that may start at 127.0.0.1 (the outside configuration's hook) is not thereby
// allowed to be sent on to whatever address an answer names. Only the rows marked are
// followed; a changed host gets none of the page's headers.
TEST_F(RelayTest, RedirectsGoOnlyToListedHostNamesAndCarryNoHeadersToAnotherHost) {
  // A port taken by a server that is then destroyed, so nothing is expected to listen on it.
  std::uint16_t closed_port;
  {
    LoopbackHttpServer gone(echo);
    closed_port = gone.port();
  }
  std::string location;
  // The handler captures location by reference; each case sets it before calling, so one server
  // serves every row.
  LoopbackHttpServer server([&](const ReceivedRequest& request) -> CannedResponse {
    if (request.target == "/git") return {.status = 307, .headers = {{"Location", location}}};
    return {.status = 200, .body = "son"};
  });
  const std::string port = std::to_string(server.port());
  // The same server reached by name and by address; which one the request starts from changes
  // which redirects count as the same host.
  const std::string by_name = "http://localhost:" + port + "/git";
  const std::string by_address = server.url("/git");
  struct Case {
    std::string start;
    std::string location;
    bool followed;
    bool headers_kept;  // when followed
  };
  const Case cases[] = {
      {by_name, "http://127.0.0.1:" + port + "/son", false, false},
      {by_name, "http://2130706433:" + port + "/son", false, false},
      {by_name, "http://127.1:" + port + "/son", false, false},
      {by_name, "http://[::1]:" + port + "/son", false, false},
      {by_name, "http://0.0.0.0:" + std::to_string(closed_port) + "/son", false, false},
      {by_name, "http://localhost.localdomain:" + port + "/son", false, false},  // another name of this machine
      {by_name, "http://yerel.localhost:" + port + "/son", false, false},
      {by_name, "/son", true, true},  // itself
      {by_name, "http://LOCALHOST:" + port + "/son", true, true},
      {by_address, "/son", true, true},
      {by_address, "http://2130706433:" + port + "/son", true, true},  // the parser's 127.0.0.1: the same host
      {by_address, "http://localhost:" + port + "/son", true, false},  // a listed name, another host
      {by_address, "http://localhost:" + std::to_string(closed_port) + "/son", false, false},  // allowed; nobody there
  };
  const Bytes body = bytes_of("gövde");
  const std::string page_headers =
      R"({"Authorization":"Bearer gizli","Cookie":"oturum=1","Dropbox-API-Arg":"{\"path\":\"/a\"}","Content-Type":"text/plain"})";
  for (const Case& c : cases) {
    location = c.location;
    // Counting from here keeps each case to its own requests, since the server's list only grows.
    const std::size_t before = server.requests().size();
    auto answer = call(*outside_shell_, &body, "POST", c.start, page_headers);
    const std::string label = c.start + " -> " + c.location;
    const auto seen = server.requests();
    // The starting request always reaches the server; only the hop after it is in question.
    ASSERT_GE(seen.size(), before + 1) << label;
    if (!c.followed) {
      ASSERT_FALSE(answer) << label;
      EXPECT_TRUE(answer.error().starts_with("Sunucuya ulaşılamıyor: ")) << answer.error();
      // Refused or failed, the redirect target never received a request.
      EXPECT_EQ(seen.size(), before + 1) << label;
      continue;
    }
    ASSERT_TRUE(answer) << label << ": " << answer.error();
    ASSERT_EQ(seen.size(), before + 2) << label;
    const ReceivedRequest& second = seen.back();
    EXPECT_EQ(second.target, "/son") << label;
    EXPECT_EQ(second.method, "POST") << label;  // a 307 keeps method and body
    EXPECT_EQ(second.body, "gövde") << label;
    EXPECT_EQ(second.header("authorization"), std::nullopt) << label;
    for (const char* name : {"cookie", "dropbox-api-arg", "content-type"}) {
      // Authorization is never carried; the other page headers travel only when the host is
      // unchanged.
      EXPECT_EQ(second.header(name).has_value(), c.headers_kept) << label << " " << name;
    }
  }
}

// libcurl is asked before each connection, with the address the name resolved to.
TEST_F(RelayTest, TheAddressConnectedToIsChecked) {
  LoopbackHttpServer server(echo);
  // Refuses every redirect and connects only to public addresses, so a loopback literal and a name
  // that resolves to loopback both stop at connect time.
  const RelayPolicy public_only{
      .may_redirect = [](const url::Url&, const url::Url&) { return false; },
      .may_connect =
          [](const url::Url&, const sockaddr* address, std::size_t length) {
            return address_range(address, length) == AddressRange::kPublic;
          },
  };
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    auto address = url::parse("http://" + host + ":" + std::to_string(server.port()) + "/");
    ASSERT_TRUE(address);
    auto answer = relay_exchange({.method = "GET", .address = *address, .headers = {}, .body = std::nullopt},
                                 public_only);
    ASSERT_FALSE(answer) << host;
    EXPECT_EQ(answer.error().kind, RelayFailure::Kind::kTransport);
    // The failure is a transport one, and the refused address is named inside the parentheses.
    EXPECT_TRUE(answer.error().message.starts_with("izin verilmeyen bir adrese bağlantı (")) << answer.error().message;
  }
  // The refusal comes before connecting, so the server saw nothing.
  EXPECT_TRUE(server.requests().empty());
}

// Parsers disagree on where a host ends: for the URL standard a backslash ends it, for
// libcurl it does not. The address that was checked is the one that is used.
TEST_F(RelayTest, TheCheckedAddressIsTheOneSent) {
  LoopbackHttpServer server(echo);
  // The URL parser turns the backslash into a path slash, so example.com stays in the path and the
  // host stays 127.0.0.1.
  auto answer = call("GET", server.url("\\@example.com/a b?c d#e"));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(server.requests().size(), 1u);
  // Spaces are percent-encoded as the parser serialised them, and the fragment is never sent.
  EXPECT_EQ(server.requests()[0].target, "/@example.com/a%20b?c%20d");
  EXPECT_EQ(server.requests()[0].header("host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(RelayTest, BodyIsCutAtTheLimitAndTheWholeExchangeIsTimed) {
  // The real limits; the tests below use small ones so they run quickly on a busy machine.
  EXPECT_EQ(RelayLimits{}.body_limit, 67'108'864u);
  EXPECT_EQ(RelayLimits{}.connect_timeout, std::chrono::seconds(30));
  EXPECT_EQ(RelayLimits{}.total_timeout, std::chrono::seconds(120));
  EXPECT_EQ(RelayLimits{}.max_redirects, 5);

  // 1 MiB, 1,048,576 bytes, against the default of 64 << 20 = 67,108,864 checked above.
  constexpr std::size_t kLimit = 1u << 20;
  LoopbackHttpServer server([&](const ReceivedRequest& request) -> CannedResponse {
    if (request.target == "/tam") return {.status = 200, .body = std::string(kLimit, 'y')};
    if (request.target == "/yavas") {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      return {.status = 200};
    }
    // 300,000 bytes past the limit: the answer keeps the first kLimit bytes and still succeeds.
    return {.status = 200, .headers = {{"Content-Type", "application/octet-stream"}},
            .body = std::string(kLimit + 300'000, 'x')};
  });
  // A 300 ms total timeout against the 700 ms sleep in /yavas, so that exchange must time out.
  const RelayLimits limits{.total_timeout = std::chrono::milliseconds(300), .body_limit = kLimit};
  auto answer = ag_istek(*outside_shell_, nullptr, "GET", server.url("/buyuk"), std::nullopt, limits);
  ASSERT_TRUE(answer) << answer.error();
  Decoded decoded = decode(*answer);
  EXPECT_EQ(decoded.status, 200);
  EXPECT_EQ(decoded.body, std::string(kLimit, 'x'));
  EXPECT_EQ(decoded.header_json, R"({"content-type":"application/octet-stream"})");

  // A body of exactly kLimit bytes is not cut; the cut applies only beyond the limit.
  answer = ag_istek(*outside_shell_, nullptr, "GET", server.url("/tam"), std::nullopt, limits);  // exactly: whole
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(decode(*answer).body.size(), kLimit);

  answer = ag_istek(*outside_shell_, nullptr, "GET", server.url("/yavas"), std::nullopt, limits);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Sunucuya ulaşılamıyor: ")) << answer.error();
}

TEST_F(RelayTest, TransportAndBodyFailuresHaveTheirTexts) {
  LoopbackHttpServer server([](const ReceivedRequest&) -> CannedResponse {
    // The raw head promises 100 bytes but only 4 follow, so the head arrives and the body does
    // not, which gives the body-read text rather than the transport one.
    return {.raw = std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nkisa")};
  });
  auto answer = call("GET", server.url("/"));
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Yanıt okunamadı: ")) << answer.error();

  // A port nobody listens on: take one and let it go.
  std::uint16_t closed_port;
  {
    LoopbackHttpServer gone(echo);
    closed_port = gone.port();
  }
  // A refused connection is a transport failure, not a body failure.
  answer = call("GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("Sunucuya ulaşılamıyor: ")) << answer.error();
}

TEST_F(RelayTest, AddressesAndDestinationsAreCheckedBeforeSending) {
  struct Case {
    std::optional<std::string> adres;
    std::string refusal;
  };
  const std::string not_allowed = "Bu adrese istek gönderilemez.";
  // A missing address and one with non-ASCII or control characters share the "not given" text. A
  // space in the host or port 99999 (above 65535) fails to parse. Everything else is refused as a
  // destination: plain http, an unlisted host, a host that only ends with a listed name, a
  // backslash that ends the host early, another scheme, private or non-listed loopback addresses,
  // and files.
  const Case cases[] = {
      {std::nullopt, "Adres belirtilmedi."},
      {"https://graph.microsoft.com/ş", "Adres belirtilmedi."},
      {"https://graph.microsoft.com/\n", "Adres belirtilmedi."},
      {"yol/olmadan", "Adres anlaşılamadı."},
      {"https://a b/", "Adres anlaşılamadı."},
      {"https://graph.microsoft.com:99999/", "Adres anlaşılamadı."},
      {"http://graph.microsoft.com/v1.0/me", not_allowed},
      {"https://www.googleapis.com/drive/v3/files", not_allowed},
      {"https://graph.microsoft.com.example.com/", not_allowed},
      {"https://example.com\\@graph.microsoft.com/", not_allowed},  // '\' ends the host
      {"ftp://graph.microsoft.com/", not_allowed},
      {"http://10.0.0.1:9000/", not_allowed},
      {"http://127.0.0.2/", not_allowed},
      {"file:///etc/passwd", not_allowed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("GET", c.adres), fail(c.refusal)) << c.adres.value_or("(none)");
  }
  // Loopback http only with the notes folder or server given from outside.
  EXPECT_EQ(call(*plain_shell_, nullptr, "GET", "http://127.0.0.1:9000/"), fail(not_allowed));
  // With local_mode false every call gets the server-mode text first, whatever the method or
  // address.
  auto server_shell = testing::make_shell(folder_, {.local_mode = false});
  EXPECT_EQ(call(*server_shell, nullptr, "GET", "https://graph.microsoft.com/"), fail(std::string(kServerModeText)));
  EXPECT_EQ(call(*server_shell, nullptr, "PATCH", std::nullopt), fail(std::string(kServerModeText)));
}

TEST(RelayDestination, RedirectsLeadOnlyToListedNames) {
  struct Case {
    const char* from;
    const char* to;
    bool normally;
    bool with_outside;
  };
  const Case cases[] = {
      {"https://api.dropboxapi.com/x", "https://content.dropboxapi.com/y", true, true},
      {"https://api.dropboxapi.com/x", "https://API.dropboxapi.com:444/y", true, true},
      {"https://api.dropboxapi.com/x", "https://example.com/", false, false},
      {"https://api.dropboxapi.com/x", "https://127.0.0.1/", false, false},
      {"https://api.dropboxapi.com/x", "https://2130706433/", false, false},
      {"https://api.dropboxapi.com/x", "https://[::1]/", false, false},
      {"https://api.dropboxapi.com/x", "https://169.254.169.254/latest/meta-data/", false, false},
      {"https://api.dropboxapi.com/x", "https://10.0.0.1/", false, false},
      {"https://api.dropboxapi.com/x", "https://localhost/", false, false},
      {"https://api.dropboxapi.com/x", "http://api.dropboxapi.com/", false, false},
      {"https://api.dropboxapi.com/x", "http://localhost:9000/", false, true},
      {"https://api.dropboxapi.com/x", "http://127.0.0.1:9000/", false, false},
      {"http://localhost:9000/", "http://[::1]:9000/", false, false},
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9001/", false, true},
      {"http://[::1]:9000/", "http://[0::1]:9000/x", false, true},
  };
  for (const Case& c : cases) {
    auto from = url::parse(c.from);
    auto to = url::parse(c.to);
    ASSERT_TRUE(from && to) << c.from << " -> " << c.to;
    EXPECT_EQ(is_relay_redirect(*from, *to, false), c.normally) << c.from << " -> " << c.to;
    EXPECT_EQ(is_relay_redirect(*from, *to, true), c.with_outside) << c.from << " -> " << c.to;
  }
}

// The ranges are decided on addresses alone; nothing here is ever connected to.
TEST(RelayDestination, AddressRangesAndWhereEachHopMayConnect) {
  struct Case {
    const char* address;
    AddressRange range;
  };
  const Case cases[] = {
      {"93.184.216.34", AddressRange::kPublic},
      {"172.32.0.1", AddressRange::kPublic},
      {"11.0.0.1", AddressRange::kPublic},
      {"0.0.0.0", AddressRange::kUnspecified},
      {"0.1.2.3", AddressRange::kUnspecified},
      {"127.0.0.1", AddressRange::kLoopback},
      {"127.255.255.254", AddressRange::kLoopback},
      {"10.0.0.1", AddressRange::kPrivate},
      {"172.16.0.1", AddressRange::kPrivate},
      {"172.31.255.255", AddressRange::kPrivate},
      {"192.168.1.1", AddressRange::kPrivate},
      {"169.254.169.254", AddressRange::kLinkLocal},
      {"2606:4700::1111", AddressRange::kPublic},
      {"::", AddressRange::kUnspecified},
      {"::1", AddressRange::kLoopback},
      {"fe80::1", AddressRange::kLinkLocal},
      {"febf::1", AddressRange::kLinkLocal},
      {"fc00::1", AddressRange::kPrivate},
      {"fd12:3456::1", AddressRange::kPrivate},
      {"fec0::1", AddressRange::kPrivate},
      {"::ffff:127.0.0.1", AddressRange::kLoopback},
      {"::ffff:10.0.0.1", AddressRange::kPrivate},
      {"::ffff:169.254.169.254", AddressRange::kLinkLocal},
      {"::ffff:93.184.216.34", AddressRange::kPublic},
  };
  for (const Case& c : cases) {
    // Zeroed storage leaves ports and unused bytes at zero; IPv4 is tried first and IPv6 only if
    // that fails.
    sockaddr_storage storage{};
    std::size_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, c.address, &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      length = sizeof(sockaddr_in);
    } else {
      ASSERT_EQ(::inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1) << c.address;
      v6->sin6_family = AF_INET6;
      length = sizeof(sockaddr_in6);
    }
    const auto* address = reinterpret_cast<const sockaddr*>(&storage);
    EXPECT_EQ(address_range(address, length), c.range) << c.address;
    // One byte short of the address length is too short to read and always yields kUnspecified.
    EXPECT_EQ(address_range(address, length - 1), AddressRange::kUnspecified) << c.address;  // too short to read
  }

  const auto https = *url::parse("https://api.dropboxapi.com/");
  const auto http = *url::parse("http://localhost:9000/");
  // An https hop never connects to a non-public range. An http hop connects only to loopback, and
  // only with the outside configuration.
  for (AddressRange range : {AddressRange::kUnspecified, AddressRange::kLoopback, AddressRange::kPrivate,
                             AddressRange::kLinkLocal}) {
    EXPECT_FALSE(may_connect(https, range, true));
    EXPECT_FALSE(may_connect(http, range, false));
    EXPECT_EQ(may_connect(http, range, true), range == AddressRange::kLoopback);
  }
  EXPECT_TRUE(may_connect(https, AddressRange::kPublic, false));
  // The outside http hook never reaches a public address.
  EXPECT_FALSE(may_connect(http, AddressRange::kPublic, true));  // the hook reaches this machine only
}

TEST(RelayDestination, ListedHostsOverHttpsWithAnyPort) {
  const std::array<std::string_view, 4> expected{"login.microsoftonline.com", "graph.microsoft.com",
                                                 "api.dropboxapi.com", "content.dropboxapi.com"};
  // Exactly these four hosts, in this order.
  EXPECT_EQ(relay_hosts(), expected);
  struct Case {
    const char* address;
    bool normally;
    bool with_outside;
  };
  // Listed hosts count only over https, in any case and on any port. A trailing dot or a bare
  // parent domain does not count. With the outside configuration, loopback counts over http only,
  // judged by the parsed host: [0:0::1] is ::1 and 2130706433 is 127.0.0.1.
  const Case cases[] = {
      {"https://graph.microsoft.com:8443/v1.0", true, true},
      {"https://GRAPH.Microsoft.COM/x", true, true},
      {"https://login.microsoftonline.com/common/oauth2/v2.0/token", true, true},
      {"https://api.dropboxapi.com/2/files/list_folder", true, true},
      {"https://content.dropboxapi.com/2/files/upload", true, true},
      {"https://graph.microsoft.com./", false, false},
      {"https://dropboxapi.com/", false, false},
      {"http://127.0.0.1:9000/", false, true},
      {"http://localhost/", false, true},
      {"http://[::1]:8080/", false, true},
      {"http://[0:0::1]/", false, true},  // the parser's form is what counts
      {"http://2130706433/", false, true},
      {"https://127.0.0.1/", false, false},
      {"ws://127.0.0.1/", false, false},
  };
  for (const Case& c : cases) {
    auto address = url::parse(c.address);
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(is_relay_destination(*address, false), c.normally) << c.address;
    EXPECT_EQ(is_relay_destination(*address, true), c.with_outside) << c.address;
  }
}

}  // namespace
}  // namespace velinto::commands
