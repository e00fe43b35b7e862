/*
 * Reads the first line of a browser's request to the sign-in listener and decides whether it is
 * the redirect that ends the flow. It also pulls the form-decoded state out of that redirect's
 * query and builds the exact HTTP answer sent back.
 */
#include "shell/commands/signin_request.h"

#include <algorithm>

#include "shell/url/percent.h"

namespace velinto::commands {

std::string_view first_request_line(std::string_view request) {
  // With no LF, find gives npos and the whole request is the line; a trailing CR is dropped either
  // way, so "GET /?code=a\r\nHost: x" gives "GET /?code=a".
  std::string_view line = request.substr(0, request.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::optional<std::string> redirect_query(std::string_view line) {
  constexpr std::string_view kMethod = "GET ";
  if (!line.starts_with(kMethod)) return std::nullopt;
  std::string_view target = line.substr(kMethod.size());
  target = target.substr(0, target.find(' '));
  if (!target.starts_with("/?")) return std::nullopt;
  const std::string_view query = target.substr(2);
  // An empty piece, as in "a=1&&code=2", simply matches nothing; the loop stops after the piece
  // that runs to the end of rest, so an empty query gives nullopt.
  for (std::string_view rest = query;;) {
    const std::string_view piece = rest.substr(0, rest.find('&'));
    if (piece.starts_with("code=") || piece.starts_with("error=")) return std::string(query);
    if (piece.size() == rest.size()) return std::nullopt;
    rest.remove_prefix(piece.size() + 1);
  }
}

std::optional<std::string> query_state(std::string_view query) {
  const auto form_decode = [](std::string_view text) {
    std::string spaced(text);
    std::ranges::replace(spaced, '+', ' ');
    return url::percent_decode(spaced);
  };
  for (std::string_view rest = query;;) {
    const std::string_view piece = rest.substr(0, rest.find('&'));
    const std::size_t equals = piece.find('=');
    if (form_decode(piece.substr(0, equals)) == "state") {
      // A bare "state" with no "=" counts as an empty value, and any later state parameter is
      // never looked at.
      return equals == std::string_view::npos ? std::string() : form_decode(piece.substr(equals + 1));
    }
    if (piece.size() == rest.size()) return std::nullopt;
    rest.remove_prefix(piece.size() + 1);
  }
}

std::string signin_http_answer(bool found) {
  const std::string_view body = found ? kSigninAnswerPage : std::string_view();
  std::string answer = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
  answer += "Content-Type: text/html; charset=utf-8\r\n";
  // The 404 answer carries no body, so its length is written as 0.
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  answer += "Cache-Control: no-store\r\n";
  answer += "Connection: close\r\n\r\n";
  answer += body;
  return answer;
}

}  // namespace velinto::commands
