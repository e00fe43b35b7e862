/*
 * Drives the sign-in commands from the outside, using raw loopback sockets to play the browser,
 * other local programs and port holders. Each fixture test starts a listener with oauth_baslat and
 * often blocks in oauth_bekle on a second thread while the test thread sends requests. The tests
 * then check the exact answers from signin_http_answer, the query handed to the waiter, and that
 * the port stops answering once the flow ends. The last two tests check which addresses oauth_ac
 * passes to a recording link opener.
 */
#include "shell/commands/signin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "shell/commands/signin_request.h"
#include "shell/platform/link_opener.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The refusal both oauth_baslat and oauth_ac give for a shell built with local_mode false.
constexpr std::string_view kServerModeText =
    "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";

// The loopback address of `family` with `port`, and its size.
std::pair<sockaddr_storage, socklen_t> loopback(int family, std::uint16_t port) {
  // Zeroed so fields the code never sets, such as the IPv6 flow info and scope, are zero;
  // sockaddr_storage is large enough for either family.
  sockaddr_storage storage{};
  if (family == AF_INET6) {
    auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
    address->sin6_family = AF_INET6;
    address->sin6_port = htons(port);
    address->sin6_addr = in6addr_loopback;
    // The size is that of the family's own struct, which is what bind and connect are given, not
    // the size of the whole storage.
    return {storage, sizeof(sockaddr_in6)};
  }
  auto* address = reinterpret_cast<sockaddr_in*>(&storage);
  address->sin_family = AF_INET;
  address->sin_port = htons(port);
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return {storage, sizeof(sockaddr_in)};
}

// A TCP connection to 127.0.0.1:port (or [::1]:port); -1 when nothing listens there.
int connect_to(std::uint16_t port, int family = AF_INET) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto [address, size] = loopback(family, port);
  // A refused connect is how the tests see that no listener is left on a port.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether this machine has an IPv6 loopback to listen on.
bool has_ipv6_loopback() {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Port 0 lets the system pick; a successful bind shows ::1 exists here.
  auto [address, size] = loopback(AF_INET6, 0);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
  ::close(fd);
  return bound;
}

// Reads until the peer closes or an error; the answers carry "Connection: close", and this returns
// only once the listener closes its side.
std::string read_to_end(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Sends `request` as a browser would and answers the whole HTTP answer.
std::string send_request(std::uint16_t port, std::string_view request, int family = AF_INET) {
  // The fallback text never equals either answer, so a missing listener fails the comparison with
  // a readable message.
  int fd = connect_to(port, family);
  if (fd < 0) return "(no listener)";
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  return read_to_end(fd);
}

// Whether the listener on `port` has gone within `limit` (machines under load are slow to
// schedule its thread, so the limit is generous; the tests that time cancelling say so).
bool closes_within(std::uint16_t port, std::chrono::milliseconds limit) {
  // Polls every 20 ms, closing each connection it makes at once, and succeeds on the first refused
  // connect.
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int fd = connect_to(port);
    if (fd < 0) return true;
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::uint16_t port_of(const std::string& adres) {
  EXPECT_TRUE(adres.starts_with("http://127.0.0.1:")) << adres;
  return static_cast<std::uint16_t>(std::stoi(adres.substr(17)));
}

// Holds a port of one loopback address as another program (or user) would.
struct TakenPort {
  int fd;
  std::uint16_t port = 0;
  // Binding port 0 lets the system choose a port free right now; listen makes it held, and
  // getsockname reads back which port was chosen.
  explicit TakenPort(int family = AF_INET) : fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    auto [address, size] = loopback(family, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  // Closing frees the port, so a TakenPort in a short scope yields a port that was free a moment
  // ago.
  ~TakenPort() { ::close(fd); }
};

// Built once from the same function the listener uses, so comparisons are byte for byte.
const std::string kFound = signin_http_answer(true);
const std::string kNotFound = signin_http_answer(false);

class SigninTest : public ::testing::Test {
 protected:
  // Each test gets a shell in its own temporary folder; the destructor cancels so a blocked waiter
  // and the listener end with the test.
  SigninTest() : shell_(testing::make_shell(folder_)) {}
  ~SigninTest() override { oauth_iptal(*shell_); }  // no listener outlives its test by more than a poll

  // Fails the test and returns 0 when the listener cannot start; a given durum is the state the
  // redirect must carry.
  std::uint16_t start(ListenerTiming timing = {}, std::optional<std::string> durum = std::nullopt) {
    auto adres = oauth_baslat(*shell_, std::nullopt, std::move(durum), timing);
    EXPECT_TRUE(adres) << adres.error();
    return adres ? port_of(*adres) : 0;
  }
  // oauth_bekle blocks until a redirect, a cancel or the time-out, so it runs on its own thread
  // while the test thread plays the browser.
  std::future<Result<std::string>> wait_async() {
    return std::async(std::launch::async, [this] { return oauth_bekle(*shell_); });
  }

  testing::TempFolder folder_;
  std::unique_ptr<Shell> shell_;
};

TEST_F(SigninTest, PortsAreTriedInOrderAndAllTakenIsRefused) {
  TakenPort first, second;
  // Both listed ports are held, so only the trailing 0 can succeed, and it yields a system-chosen
  // port distinct from both.
  auto adres = oauth_baslat(*shell_, std::vector<std::uint16_t>{first.port, second.port, 0});
  ASSERT_TRUE(adres) << adres.error();
  const std::uint16_t system_port = port_of(*adres);
  EXPECT_NE(system_port, first.port);
  EXPECT_NE(system_port, second.port);

  // With every listed port held and no 0 in the list, starting is refused.
  EXPECT_EQ(oauth_baslat(*shell_, std::vector<std::uint16_t>{first.port, second.port}),
            fail("Yanıt kapısı açılamadı: ayrılmış kapıların hepsi başka bir programda."));

  std::uint16_t free_port;
  {
    // free_port was free a moment ago, so the list falls through the held first port to it.
    TakenPort released;
    free_port = released.port;
  }
  adres = oauth_baslat(*shell_, std::vector<std::uint16_t>{first.port, free_port});
  ASSERT_TRUE(adres) << adres.error();
  EXPECT_EQ(*adres, "http://127.0.0.1:" + std::to_string(free_port));

  // An empty list means the system's choice.
  adres = oauth_baslat(*shell_, std::vector<std::uint16_t>{});
  // The system's choice is never port 0.
  ASSERT_TRUE(adres) << adres.error();
  EXPECT_GT(port_of(*adres), 0);
}

TEST_F(SigninTest, OtherRequestsGet404UntilTheRedirectArrives) {
  // The waiter stays blocked through every non-redirect request; each gets the 404 and its own
  // closed connection.
  const std::uint16_t port = start();
  auto waited = wait_async();
  EXPECT_EQ(send_request(port, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), kNotFound);
  EXPECT_EQ(send_request(port, "GET /?state=x HTTP/1.1\r\n\r\n"), kNotFound);
  EXPECT_EQ(send_request(port, "POST /?code=abc HTTP/1.1\r\nContent-Length: 0\r\n\r\n"), kNotFound);
  EXPECT_EQ(send_request(port, std::string(20000, 'G')), kNotFound);  // longer than the buffer
  EXPECT_EQ(send_request(port, "GET /?state=x&code=abc HTTP/1.1\r\nHost: localhost\r\n\r\n"), kFound);
  EXPECT_EQ(waited.get(), "state=x&code=abc");
  // The flow is over: its port no longer answers.
  EXPECT_EQ(connect_to(port), -1);
}

TEST_F(SigninTest, AnErrorAnswerEndsTheFlowToo) {
  const std::uint16_t port = start();
  // Sent before anybody waits: the result waits in the pending slot.
  EXPECT_EQ(send_request(port, "GET /?error=access_denied&state=x HTTP/1.1\r\n\r\n"), kFound);
  EXPECT_EQ(oauth_bekle(*shell_), "error=access_denied&state=x");
  // The pending result is consumed by the first wait, so the flow is over and a second wait is
  // refused.
  EXPECT_EQ(oauth_bekle(*shell_), fail("İzin isteği başlatılmadı."));
}

// With the page's `state` handed over, another local program cannot end the flow (with an
// error or a code of its own): its requests get the 404 and the real answer still arrives.
TEST_F(SigninTest, OnlyTheExpectedStateEndsTheFlow) {
  // The expected state holds "+" and "/", which the redirect must percent-encode: "state=S+1/x"
  // would decode "+" to a space, giving "S 1/x" and a 404, while "S%2B1%2Fx" decodes to "S+1/x".
  const std::uint16_t port = start({}, "S+1/x");
  auto waited = wait_async();
  for (const char* foreign : {
           "GET /?error=access_denied HTTP/1.1\r\n\r\n",
           "GET /?error=access_denied&state=baska HTTP/1.1\r\n\r\n",
           "GET /?code=sahte&state=baska HTTP/1.1\r\n\r\n",
           "GET /?code=sahte HTTP/1.1\r\n\r\n",
           "GET /?code=sahte&state= HTTP/1.1\r\n\r\n",
           "GET /?code=sahte&state=S%2B1%2Fxy HTTP/1.1\r\n\r\n",
           "GET /?state=baska&state=S%2B1%2Fx&code=sahte HTTP/1.1\r\n\r\n",  // the first one counts
       }) {
    EXPECT_EQ(send_request(port, foreign), kNotFound) << foreign;
  }
  // As the provider sends it back: encoded as a query parameter.
  EXPECT_EQ(send_request(port, "GET /?code=gercek&state=S%2B1%2Fx HTTP/1.1\r\n\r\n"), kFound);
  // The waiter gets the query as it arrived, still encoded.
  EXPECT_EQ(waited.get(), "code=gercek&state=S%2B1%2Fx");
}

// A browser told "localhost" may connect to [::1]: the flow answers there too, and a port
// someone else holds there is not taken.
TEST_F(SigninTest, TheIpv6LoopbackIsHeldOnTheSamePort) {
  // Skipped rather than failed when ::1 cannot be bound.
  if (!has_ipv6_loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  const std::uint16_t port = start();
  auto waited = wait_async();
  // Binding port 0 on ::1 cannot land on the flow's port, since the flow already holds it there.
  TakenPort squatter(AF_INET6);  // cannot have the flow's port: it is held already
  EXPECT_NE(squatter.port, port);
  EXPECT_EQ(send_request(port, "GET /?code=alti HTTP/1.1\r\n\r\n", AF_INET6), kFound);
  EXPECT_EQ(waited.get(), "code=alti");
  EXPECT_EQ(connect_to(port, AF_INET6), -1);

  // A port held on [::1] alone is passed over like one held on 127.0.0.1.
  std::uint16_t free_port;
  {
    TakenPort released;
    free_port = released.port;
  }
  // The flow above has ended; these starts open new listeners, and squatter's port is held only on
  // ::1, yet it is still skipped.
  auto adres = oauth_baslat(*shell_, std::vector<std::uint16_t>{squatter.port, free_port});
  ASSERT_TRUE(adres) << adres.error();
  EXPECT_EQ(*adres, "http://127.0.0.1:" + std::to_string(free_port));
  EXPECT_EQ(oauth_baslat(*shell_, std::vector<std::uint16_t>{squatter.port}),
            fail("Yanıt kapısı açılamadı: ayrılmış kapıların hepsi başka bir programda."));
}

TEST_F(SigninTest, AnOverlongRequestLineIsReadUpToTheBuffer) {
  const std::uint16_t port = start();
  // The line is three buffers long; the listener reads only the first buffer, which still starts
  // with "GET /?code=".
  const std::string request = "GET /?code=" + std::string(3 * kRequestBufferSize, 'k') + " HTTP/1.1\r\n\r\n";
  EXPECT_EQ(send_request(port, request), kFound);
  auto query = oauth_bekle(*shell_);
  ASSERT_TRUE(query) << query.error();
  // The query is the buffer's bytes after the six-byte "GET /?" prefix, cut where the buffer ends,
  // with no space or version in it.
  EXPECT_EQ(*query, request.substr(6, kRequestBufferSize - 6));
}

TEST_F(SigninTest, WaitingWithoutAFlowOrTwiceIsRefused) {
  EXPECT_EQ(oauth_bekle(*shell_), fail("İzin isteği başlatılmadı."));
  start();
  auto first = wait_async();
  // Gives the first waiter time to claim the flow, so the second call is refused because a wait is
  // already running.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(oauth_bekle(*shell_), fail("İzin isteği başlatılmadı."));
  oauth_iptal(*shell_);
  EXPECT_EQ(first.get(), fail("iptal"));
  oauth_iptal(*shell_);  // nothing pending: still fine
}

TEST_F(SigninTest, CancelEndsTheWaitWithinAPollInterval) {
  const std::uint16_t port = start();
  auto waited = wait_async();
  std::this_thread::sleep_for(100ms);
  const auto cancelled_at = Clock::now();
  oauth_iptal(*shell_);
  EXPECT_EQ(waited.get(), fail("iptal"));
  // Measured from the cancel, not from the start of the wait.
  EXPECT_LT(Clock::now() - cancelled_at, 1000ms);  // one 150 ms poll, plus room for a busy machine
  EXPECT_TRUE(closes_within(port, 2s));
}

// Cancelling with nobody waiting leaves nothing to wait for, and the listener still closes.
TEST_F(SigninTest, CancelBeforeWaitingDropsThePendingFlow) {
  const std::uint16_t port = start();
  oauth_iptal(*shell_);
  EXPECT_EQ(oauth_bekle(*shell_), fail("İzin isteği başlatılmadı."));
  EXPECT_TRUE(closes_within(port, 2s));
}

TEST_F(SigninTest, ASecondStartReplacesTheFirst) {
  const std::uint16_t first = start();
  const std::uint16_t second = start();
  auto waited = wait_async();
  // The second start closes the first listener even though nobody waited on it.
  EXPECT_TRUE(closes_within(first, 2s));  // the first listener has ended
  EXPECT_EQ(send_request(second, "GET /?code=2 HTTP/1.1\r\n\r\n"), kFound);
  EXPECT_EQ(waited.get(), "code=2");
}

TEST_F(SigninTest, NoRedirectWithinTheLifeTimesOut) {
  // The short life makes the wait end with the time-out text instead of a redirect.
  const std::uint16_t port = start({.life = 300ms});
  const auto started = Clock::now();
  EXPECT_EQ(oauth_bekle(*shell_), fail("zaman_asimi"));
  // The lower bound shows the wait lasted roughly its life, and the port is closed afterwards.
  EXPECT_GE(Clock::now() - started, 250ms);
  EXPECT_EQ(connect_to(port), -1);
}

// The one slow test: the real three-second receive time-out.
TEST_F(SigninTest, ASilentClientIsDroppedAfterThreeSeconds) {
  const std::uint16_t port = start();
  auto waited = wait_async();
  const auto started = Clock::now();
  int silent = connect_to(port);
  ASSERT_GE(silent, 0);
  std::this_thread::sleep_for(100ms);
  auto browser = std::async(std::launch::async, [port] { return send_request(port, "GET /?code=ok HTTP/1.1\r\n\r\n"); });
  // The silent connection sends nothing and is answered 404 only after about three seconds; the
  // browser connection opened meanwhile still gets its 200 and ends the flow.
  EXPECT_EQ(read_to_end(silent), kNotFound);
  const auto silent_for = Clock::now() - started;
  EXPECT_GE(silent_for, 2900ms);
  EXPECT_LT(silent_for, 6000ms);
  EXPECT_EQ(browser.get(), kFound);
  EXPECT_EQ(waited.get(), "code=ok");
}

TEST_F(SigninTest, ServerModeRefusesToStart) {
  // A shell with local_mode false refuses both to listen and to open the sign-in address.
  auto server_shell = testing::make_shell(folder_, {.local_mode = false});
  EXPECT_EQ(oauth_baslat(*server_shell, std::nullopt), fail(std::string(kServerModeText)));
  EXPECT_EQ(oauth_ac(*server_shell, "https://example.com", [](const char*) { return std::nullopt; }),
            fail(std::string(kServerModeText)));
}

// Records each address it is asked to open instead of opening a browser, and returns whatever
// answer the test sets.
class RecordingLinks final : public platform::LinkOpener {
 public:
  std::vector<std::string> opened;
  Result<void> answer;
  Result<void> open_link(const std::string& address) override {
    opened.push_back(address);
    return answer;
  }
};

TEST(SigninOpen, SecureAddressesOpenInTheirSerialisedForm) {
  testing::TempFolder folder;
  auto shell = testing::make_shell(folder);
  RecordingLinks links;
  shell->links = &links;
  const EnvLookup no_env = [](const char*) { return std::nullopt; };
  struct Case {
    const char* adres;
    Result<std::string> opened;  // the address handed to the browser, or the refusal
  };
  // HTTPS addresses are handed over in serialised form, with scheme and host lowercased, the
  // default port dropped and spaces percent-encoded. Plain http passes only for the loopback hosts
  // shown. Other schemes and hosts are refused as unsafe, and unparseable text gets a different
  // refusal.
  const Case cases[] = {
      {"https://login.example.com/authorize?a=1&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000",
       "https://login.example.com/authorize?a=1&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000"},
      {"HTTPS://Accounts.Example.COM:443/o auth?x=a b", "https://accounts.example.com/o%20auth?x=a%20b"},
      {"http://localhost:8080/x", "http://localhost:8080/x"},
      {"http://127.0.0.1/", "http://127.0.0.1/"},
      {"http://[::1]:9/", "http://[::1]:9/"},
      {"http://example.com/", fail("İzin adresi güvenli değil.")},
      {"javascript:alert(1)", fail("İzin adresi güvenli değil.")},
      {"file:///etc/passwd", fail("İzin adresi güvenli değil.")},
      {"notaurl", fail("İzin adresi anlaşılamadı.")},
      {"https://", fail("İzin adresi anlaşılamadı.")},
  };
  for (const Case& c : cases) {
    links.opened.clear();
    auto result = oauth_ac(*shell, c.adres, no_env);
    if (c.opened) {
      ASSERT_TRUE(result) << c.adres << ": " << result.error();
      EXPECT_EQ(links.opened, std::vector<std::string>{*c.opened}) << c.adres;
    } else {
      EXPECT_EQ(result, fail(c.opened.error())) << c.adres;
      EXPECT_TRUE(links.opened.empty()) << c.adres;
    }
  }
  // A failing opener's text is passed on after a prefix of oauth_ac's own.
  links.answer = fail("No application is registered (os error 1)");
  EXPECT_EQ(oauth_ac(*shell, "https://example.com/", no_env),
            fail("Tarayıcı açılamadı: No application is registered (os error 1)"));
}

TEST(SigninOpen, BrowserHookPrintsOnlyWithOutsideConfiguration) {
  testing::TempFolder folder;
  // Only the variable KAVRAK_TARAYICI is set; every other lookup finds nothing.
  const EnvLookup no_browser = [](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "KAVRAK_TARAYICI") return "yok";
    return std::nullopt;
  };
  RecordingLinks links;
  auto outside = testing::make_shell(folder, {.outside = {.notes_folder = folder / "notlar"}});
  outside->links = &links;
  ::testing::internal::CaptureStdout();
  // With outside configuration and the variable set, the serialised address is printed and the
  // opener is never called.
  ASSERT_TRUE(oauth_ac(*outside, "https://Example.com/auth?x=1", no_browser));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[kabuk] izin adresi: https://example.com/auth?x=1\n");
  EXPECT_TRUE(links.opened.empty());

  auto normal = testing::make_shell(folder);
  normal->links = &links;
  ::testing::internal::CaptureStdout();
  // Without outside configuration the same variable changes nothing: nothing is printed and the
  // link is opened.
  ASSERT_TRUE(oauth_ac(*normal, "https://example.com/", no_browser));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(links.opened, std::vector<std::string>{"https://example.com/"});
}

}  // namespace
}  // namespace velinto::commands
