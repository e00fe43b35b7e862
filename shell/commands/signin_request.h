// What the sign-in listener makes of the browser's request, and what it answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velinto::commands {

// The first line of `request`, without its line end (LF or CR LF).
[[nodiscard]] std::string_view first_request_line(std::string_view request);

// The query of a redirect that ends the flow: the line begins "GET ", its target (up to
// the next space or the end of the line) begins "/?", and one "&"-separated piece of the
// query begins "code=" or "error=". The query is returned as it arrived, not decoded.
[[nodiscard]] std::optional<std::string> redirect_query(std::string_view request_line);

// The value of the first `state` parameter of a query, decoded as a page's query
// parameters are ("+" is a space, "%XX" a byte); nullopt when there is none.
[[nodiscard]] std::optional<std::string> query_state(std::string_view query);

// The page shown in the browser once the redirect has arrived (319 bytes).
inline constexpr std::string_view kSigninAnswerPage =
    "<!doctype html><html lang=\"tr\"><meta charset=\"utf-8\"><title>Bağlantı</title><body "
    "style=\"font:16px system-ui,sans-serif;margin:15vh auto;max-width:28rem;text-align:center;color:#222\">"
    "<h1 style=\"font-size:1.3rem\">Bu sekmeyi kapatabilirsin</h1><p>Uygulamaya dön; bağlantının sonucu orada "
    "yazıyor.</p></body></html>";

// The whole HTTP answer: "200 OK" with the page, or "404 Not Found" with no body.
[[nodiscard]] std::string signin_http_answer(bool found);

}  // namespace velinto::commands
