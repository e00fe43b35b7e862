/*
 * Carries out a relayed HTTP request with libcurl one hop at a time, following redirects itself.
 * relay_exchange sets one deadline for all hops and calls send_once for each. send_once makes a
 * fresh easy handle and header list; on_header and on_body fill an Exchange, while
 * open_checked_socket runs the policy's connect check on every resolved address. After a redirect
 * answer, relay_exchange checks the target, strips headers the new destination must not get, and
 * may turn the request into a GET.
 */
#include "shell/commands/relay_http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace velinto::commands {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderSlist = std::unique_ptr<curl_slist, CurlDeleter>;

// curl_global_init runs once per process and its result is kept, so a failure makes every later
// call fail without a retry.
bool global_init() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code == CURLE_OK;
}

// Header lines arrive with their CR LF, which is trimmed from the end together with spaces and
// tabs.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// What one hop collects while libcurl runs.
struct Exchange {
  std::size_t body_limit = 0;
  long status = 0;
  bool head_complete = false;  // the final (non-1xx) answer's header block has ended
  bool body_cut = false;       // the body reached the limit and the transfer was stopped
  std::optional<std::string> content_type;
  std::optional<std::string> retry_after;
  std::string body;
};

// libcurl hands over every header line of every answer of the hop, interim 1xx ones
// included: a status line starts the collection over.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  // A status line starts a new answer: headers of an interim answer are dropped, and the three
  // characters after the first space are read as the status, so "HTTP/1.1 404 Not Found" gives 404
  // and a line without a space gives 0.
  if (line.starts_with("HTTP/")) {
    exchange->content_type.reset();
    exchange->retry_after.reset();
    const size_t space = line.find(' ');
    exchange->status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    // libcurl treats any return other than the line's length as an error, so every path returns
    // it.
    return line.size();
  }
  if (trim(line).empty()) {
    // The blank line after a 100 Continue block does not count, since its status is below 200.
    if (exchange->status >= 200) exchange->head_complete = true;
    return line.size();
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  const std::string_view name = line.substr(0, colon);
  const std::string value(trim(line.substr(colon + 1)));
  // The first of repeated headers counts.
  if (same_header_name(name, "content-type") && !exchange->content_type) exchange->content_type = value;
  if (same_header_name(name, "retry-after") && !exchange->retry_after) exchange->retry_after = value;
  return line.size();
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t length = size * count;
  // This never underflows, because body is never allowed to grow past body_limit.
  const size_t room = exchange->body_limit - exchange->body.size();
  // With a limit of 10, 8 bytes held and a chunk of 5, two bytes are kept and 0 is returned;
  // libcurl reports this as a write error, which send_once accepts because body_cut is set.
  if (length > room) {
    exchange->body.append(data, room);
    exchange->body_cut = true;
    return 0;  // stops the transfer; the cut body is the answer
  }
  exchange->body.append(data, length);
  return length;
}

std::expected<HeaderSlist, RelayFailure> header_list(const RelayRequest& request) {
  curl_slist* list = nullptr;
  // A failed append leaves the old list untouched, so list still holds everything added so far and
  // is freed through HeaderSlist even on failure.
  auto add = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) return false;
    list = grown;
    return true;
  };
  bool ok = true;
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    has_content_type = has_content_type || same_header_name(name, "content-type");
    // "Name;" is libcurl's way to send a header with an empty value ("Name:" removes one).
    ok = ok && add(value.empty() ? name + ";" : name + ": " + value);
  }
  // Bodies go out at once, without waiting for "100 Continue", and typed only as the page says.
  ok = ok && add("Expect:");
  // A bare "Content-Type:" removes the default type libcurl adds to a posted body; when the page
  // set its own Content-Type, that one is sent instead.
  if (request.body && !has_content_type) ok = ok && add("Content-Type:");
  HeaderSlist owned(list);
  if (!ok) return std::unexpected(RelayFailure{RelayFailure::Kind::kClient, "başlık listesi kurulamadı"});
  return owned;
}

struct Hop {
  Exchange exchange;
  std::optional<std::string> redirect;  // where a redirect answer points, resolved
};

// What libcurl's socket callback needs to decide, and what it found.
struct ConnectCheck {
  const url::Url* hop = nullptr;
  const RelayPolicy* policy = nullptr;
  std::optional<std::string> refused;  // the last address refused, as text
};

std::string address_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = address->sa_family == AF_INET6
                        ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr)
                        : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
  if (::inet_ntop(address->sa_family, raw, text, sizeof text) == nullptr) return "?";
  return text;
}

// Called by libcurl with each address it is about to connect to, once the name has been
// resolved: the check sees the address that is used, not one looked up earlier.
curl_socket_t open_checked_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* check = static_cast<ConnectCheck*>(user);
  // Returning CURL_SOCKET_BAD makes libcurl try the next resolved address or end with
  // CURLE_COULDNT_CONNECT; refused keeps the last refused address for that message.
  if (!check->policy->may_connect(*check->hop, &address->addr, address->addrlen)) {
    check->refused = address_text(&address->addr);
    return CURL_SOCKET_BAD;
  }
  // SOCK_CLOEXEC closes the descriptor in any program this process executes.
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

std::expected<Hop, RelayFailure> send_once(const RelayRequest& request, const RelayPolicy& policy,
                                           const RelayLimits& limits, Clock::time_point deadline) {
  CurlHandle handle(global_init() ? curl_easy_init() : nullptr);
  if (!handle) return std::unexpected(RelayFailure{RelayFailure::Kind::kClient, "libcurl başlatılamadı"});
  auto headers = header_list(request);
  if (!headers) return std::unexpected(headers.error());

  // The time left before the shared deadline; zero or less fails at once, which also keeps a 0
  // from reaching CURLOPT_TIMEOUT_MS, where libcurl reads it as no timeout.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) {
    return std::unexpected(RelayFailure{RelayFailure::Kind::kTransport, "süre doldu"});
  }
  Hop hop;
  hop.exchange.body_limit = limits.body_limit;
  // check, hop.exchange and error_text are handed to libcurl by address and must outlive
  // curl_easy_perform.
  ConnectCheck check{.hop = &request.address, .policy = &policy, .refused = std::nullopt};
  const std::string address = request.address.href();
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = handle.get();
  // Only the scheme the destination rule admitted; redirects are never left to libcurl.
  const std::string scheme = request.address.scheme;
  // Protocols are limited to this hop's scheme, NOPROXY "*" sends every host directly so the
  // checked address is the destination's own, and CUSTOMREQUEST sets the method word even where a
  // body would make libcurl send POST.
  bool ok = curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, scheme.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_NOPROXY, "*") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, open_checked_socket) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &check) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(std::min(limits.connect_timeout, left).count())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop.exchange) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop.exchange) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
  // The size is set before the data so that binary bodies with NUL bytes are sent whole; libcurl
  // does not copy POSTFIELDS, so request must stay alive through the transfer.
  if (ok && request.body) {
    ok = curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size())) ==
             CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data()) == CURLE_OK;
  }
  if (!ok) return std::unexpected(RelayFailure{RelayFailure::Kind::kClient, "libcurl ayarlanamadı"});

  const CURLcode code = curl_easy_perform(h);
  // A write error caused by on_body stopping at the limit counts as a finished answer, not a
  // failure.
  const bool cut = code == CURLE_WRITE_ERROR && hop.exchange.body_cut;
  if (code != CURLE_OK && !cut) {
    if (code == CURLE_COULDNT_CONNECT && check.refused) {
      return std::unexpected(
          RelayFailure{RelayFailure::Kind::kTransport, "izin verilmeyen bir adrese bağlantı (" + *check.refused + ")"});
    }
    std::string message = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    // Once the final header block has ended, a failure is reported as a failure to read the body.
    const auto kind = hop.exchange.head_complete ? RelayFailure::Kind::kBodyRead : RelayFailure::Kind::kTransport;
    return std::unexpected(RelayFailure{kind, std::move(message)});
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  hop.exchange.status = status;
  char* redirect = nullptr;
  // libcurl resolves the Location target against the request URL even though FOLLOWLOCATION is
  // off.
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr) {
    hop.redirect = std::string(redirect);
  }
  return hop;
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void drop_header(HeaderList& headers, std::string_view name) {
  std::erase_if(headers, [&](const auto& header) { return same_header_name(header.first, name); });
}

}  // namespace

std::expected<RelayResponse, RelayFailure> relay_exchange(RelayRequest request, const RelayPolicy& policy,
                                                          const RelayLimits& limits) {
  const auto deadline = Clock::now() + limits.total_timeout;
  for (int redirects = 0;; ++redirects) {
    auto hop = send_once(request, policy, limits, deadline);
    if (!hop) return std::unexpected(hop.error());
    Exchange& answer = hop->exchange;
    // A redirect status without a Location target is returned to the page like any other answer.
    if (!is_redirect_status(answer.status) || !hop->redirect) {
      return RelayResponse{static_cast<std::uint16_t>(answer.status), std::move(answer.content_type),
                           std::move(answer.retry_after), std::move(answer.body)};
    }
    // Counts the redirects followed: with max_redirects 2, two redirects lead to new hops and a
    // third redirect answer fails; with 0, none is followed.
    if (redirects == limits.max_redirects) {
      return std::unexpected(RelayFailure{RelayFailure::Kind::kTransport, "çok fazla yönlendirme"});
    }
    auto target = url::parse(*hop->redirect);
    if (!target || !policy.may_redirect(request.address, *target)) {
      return std::unexpected(RelayFailure{RelayFailure::Kind::kTransport, "izin verilmeyen bir adrese yönlendirme"});
    }
    // The page's headers (its tokens, cookies, call arguments) were meant for the origin
    // it named; another origin gets none of them.
    if (!url::same_origin(request.address, *target)) request.headers.clear();
    request.address = std::move(*target);
    // Authorization is dropped on every redirect, same origin included.
    drop_header(request.headers, "authorization");
    // 303 turns any non-GET into GET, while 301 and 302 do so only for POST; so a PUT keeps its
    // method and body, as every method does under 307 and 308.
    const bool becomes_get =
        (answer.status == 303 && request.method != "GET") ||
        ((answer.status == 301 || answer.status == 302) && request.method == "POST");
    if (becomes_get) {
      request.method = "GET";
      request.body.reset();
      drop_header(request.headers, "content-type");
      drop_header(request.headers, "content-length");
    }
  }
}

}  // namespace velinto::commands
