#include "shell/ipc_transport.h"

#include <gtest/gtest.h>

namespace velinto::ipc {
namespace {

using bridge::Bytes;
using bridge::Json;

IpcRequest post(std::string_view path, std::optional<std::string_view> type, std::string body,
                std::optional<std::string_view> packed = std::nullopt) {
  return IpcRequest{.path = path, .method = "POST", .content_type = type, .packed_headers = packed,
                    .body = std::move(body)};
}

TEST(IpcDecode, JsonArgumentsBytesAndHeaders) {
  auto call = decode_call(post("/__ipc/set_server", "application/json", R"({"url":"x.com"})"));
  ASSERT_TRUE(call.has_value()) << call.error();
  EXPECT_EQ(call->command, "set_server");
  EXPECT_EQ(std::get<Json>(call->payload), (Json{{"url", "x.com"}}));

  auto empty = decode_call(post("/__ipc/get_server", "application/json", ""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(std::get<Json>(empty->payload), Json::object());

  // Header names and values of any text survive: the page packs them percent-encoded.
  auto raw = decode_call(post("/__ipc/depo_yaz", "application/octet-stream", std::string("\0\x01", 2),
                              "%7B%22yol%22%3A%22agac%2Fa.yjs%22%2C%22ad%22%3A%22%C3%B6z%C3%BCt%22%2C%22n%22%3A1%7D"));
  ASSERT_TRUE(raw.has_value()) << raw.error();
  EXPECT_EQ(std::get<Bytes>(raw->payload), (Bytes{0, 1}));
  EXPECT_EQ(raw->headers, (bridge::Headers{{"ad", "özüt"}, {"yol", "agac/a.yjs"}}));
}

TEST(IpcDecode, RefusesMalformedCalls) {
  struct Case {
    IpcRequest request;
    std::string error;
  } cases[] = {
      {{.path = "/__ipc/get_server", .method = "GET"}, "Komut çağrısı POST ile yapılmalı."},
      {post("/__ipc/", "application/json", ""), "Komut adı okunamadı."},
      {post("/__ipc/a%2Fb", "application/json", ""), "Komut adı okunamadı."},
      {post("/__ipc/a%zz", "application/json", ""), "Komut adı okunamadı."},
      {post("/__ipc/set_server", "application/json", "[1]"), "'set_server' komutunun argümanları okunamadı."},
      {post("/__ipc/set_server", std::nullopt, "{bad"), "'set_server' komutunun argümanları okunamadı."},
      {post("/__ipc/depo_yaz", "application/octet-stream", "", "%7Bnope"),
       "'depo_yaz' komutunun başlıkları okunamadı."},
  };
  for (const auto& c : cases) {
    auto call = decode_call(c.request);
    ASSERT_FALSE(call.has_value()) << c.request.path;
    EXPECT_EQ(call.error(), c.error) << c.request.path;
  }
}

TEST(IpcEncode, AnswerKinds) {
  auto json = encode_answer(bridge::Answer(Json{{"a", 1}}));
  EXPECT_EQ(json.body, R"({"a":1})");
  EXPECT_EQ(json.headers[1], (std::pair<std::string, std::string>{"X-Kavrak-Answer", "json"}));

  auto bytes = encode_answer(bridge::Answer(Bytes{0, 255}));
  EXPECT_EQ(bytes.body, std::string("\0\xff", 2));
  EXPECT_EQ(bytes.headers[1].second, "bytes");

  auto error = encode_answer(fail("yok"));
  EXPECT_EQ(error.body, "\"yok\"");
  EXPECT_EQ(error.headers[1].second, "error");
}

TEST(PercentDecode, Cases) {
  EXPECT_EQ(percent_decode("a%20b%2f%2F"), "a b//");
  EXPECT_EQ(percent_decode("%"), std::nullopt);
  EXPECT_EQ(percent_decode("%4"), std::nullopt);
  EXPECT_EQ(percent_decode("%g0"), std::nullopt);
  EXPECT_EQ(percent_decode(""), "");
}

}  // namespace
}  // namespace velinto::ipc
