#include "shell/commands/signin_request.h"

#include <gtest/gtest.h>

#include <random>

namespace velinto::commands {
namespace {

TEST(SigninRequest, FirstLineRule) {
  struct Case {
    std::string_view request;
    std::optional<std::string> query;
  };
  const Case cases[] = {
      {"GET /?state=x&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "state=x&code=abc"},
      {"GET /?error=access_denied&state=x HTTP/1.1\r\n", "error=access_denied&state=x"},
      {"GET /?code= HTTP/1.1\n", "code="},                        // an empty code still ends the flow
      {"GET /?code=a%20b&x=%C3%A7 HTTP/1.1", "code=a%20b&x=%C3%A7"},  // not decoded
      {"GET /?code=abc", "code=abc"},                             // no version, no line end
      {"GET /?a=1&&code=2 HTTP/1.1", "a=1&&code=2"},
      {"GET /?state=x HTTP/1.1\r\n", std::nullopt},
      {"GET /favicon.ico HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?code=abc HTTP/1.1", std::nullopt},  // the path must be the root
      {"GET /? HTTP/1.1", std::nullopt},
      {"GET /?xcode=1&code2=3 HTTP/1.1", std::nullopt},
      {"GET /?Code=abc HTTP/1.1", std::nullopt},  // case-sensitive
      {"POST /?code=abc HTTP/1.1", std::nullopt},
      {"get /?code=abc HTTP/1.1", std::nullopt},
      {"GET  /?code=abc HTTP/1.1", std::nullopt},  // the target is what follows one space
      {"\r\nGET /?code=abc HTTP/1.1", std::nullopt},  // only the first line counts
      {"GET /x HTTP/1.1\r\nGET /?code=abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redirect_query(first_request_line(c.request)), c.query) << c.request;
  }
}

// Read as the page reads query parameters, so that the state it compares and the one the
// listener compares are the same text.
TEST(SigninRequest, StateIsTheFirstOneDecoded) {
  struct Case {
    std::string_view query;
    std::optional<std::string> state;
  };
  const Case cases[] = {
      {"state=abc&code=1", "abc"},
      {"code=1&state=abc", "abc"},
      {"state=a%2Bb+c%2F", "a+b c/"},
      {"st%61te=x", "x"},  // the name is decoded too
      {"state=first&state=second", "first"},
      {"state=&code=1", ""},
      {"state&code=1", ""},
      {"state=a=b", "a=b"},
      {"state=%zz", "%zz"},  // a malformed escape stays as it is
      {"code=1", std::nullopt},
      {"xstate=1&states=2&State=3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(query_state(c.query), c.state) << c.query;
}

TEST(SigninRequest, AnswersAreExact) {
  EXPECT_EQ(kSigninAnswerPage.size(), 319u);
  EXPECT_EQ(signin_http_answer(true),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 319\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n" +
                std::string(kSigninAnswerPage));
  EXPECT_EQ(signin_http_answer(false),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
}

// Random and oversized request heads: the rule never reads past its input, and whatever
// it answers is the target's query exactly as it arrived.
TEST(SigninRequest, FuzzedRequestsAnswerOnlyTheirOwnQuery) {
  std::mt19937 random(20261213);
  const std::string_view pieces[] = {"GET ", "/?", "code=", "error=", "&", " ", "\r\n", "\n", "\r", "HTTP/1.1",
                                     "state=", "%", "\xff", "\xc3\xa7", "?", "/", "POST ", std::string_view("\0", 1), "a", "=="};
  for (int round = 0; round < 20000; ++round) {
    std::string request;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) request += pieces[random() % std::size(pieces)];
    if (round % 100 == 0) request += std::string(random() % 20000, static_cast<char>('a' + random() % 26));
    const std::string_view line = first_request_line(request);
    ASSERT_TRUE(request.starts_with(line));
    ASSERT_EQ(line.find('\n'), std::string_view::npos);
    const auto query = redirect_query(line);
    if (!query) continue;
    ASSERT_TRUE(line.starts_with("GET /?")) << request;
    ASSERT_EQ(line.substr(6, query->size()), *query);
    ASSERT_EQ(query->find(' '), std::string::npos);
  }
}

}  // namespace
}  // namespace velinto::commands
