#include "shell/ipc_transport.h"

#include <gtest/gtest.h>

namespace velinto::ipc {
namespace {

using bridge::Bytes;
using bridge::Json;

IpcRequest post(std::string_view path, std::optional<std::string_view> type, std::string body,
                std::optional<std::string_view> packed = std::nullopt,
                std::optional<std::string_view> marker = kCallMarkerValue) {
  return IpcRequest{.path = path, .method = "POST", .content_type = type, .marker = marker,
                    .packed_headers = packed, .body = std::move(body)};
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
      {post("/__ipc/set_server", "application/json", "{bad"), "'set_server' komutunun argümanları okunamadı."},
      {post("/__ipc/depo_yaz", "application/octet-stream", "", "%7Bnope"),
       "'depo_yaz' komutunun başlıkları okunamadı."},
  };
  for (const auto& c : cases) {
    auto call = decode_call(c.request);
    ASSERT_FALSE(call.has_value()) << c.request.path;
    EXPECT_EQ(call.error(), c.error) << c.request.path;
  }
}

// Requests a page of another origin, or a no-cors request, can send: refused before the
// body is decoded, whatever it holds.
TEST(IpcDecode, RefusesRequestsThatAreNotTheInvokeFunctionsOwn) {
  const std::string marker_text = "Komut çağrısı uygulamanın kendi çağrısı değil.";
  const std::string type_text =
      "Komut çağrısının içerik türü application/json ya da application/octet-stream olmalı.";
  const std::string args = R"({"yol":"sayfalar/p1/a.yjs"})";
  struct Case {
    std::optional<std::string_view> type;
    std::optional<std::string_view> marker;
    std::string error;  // empty: accepted
  } cases[] = {
      {"application/json", "1", ""},
      {"Application/JSON", "1", ""},
      {"application/octet-stream", "1", ""},
      {"application/json", std::nullopt, marker_text},
      {"application/json", "", marker_text},
      {"application/json", "0", marker_text},
      {"text/plain", std::nullopt, marker_text},
      {"text/plain", "1", type_text},
      {"text/plain;charset=UTF-8", "1", type_text},
      {"application/x-www-form-urlencoded", "1", type_text},
      {"multipart/form-data; boundary=x", "1", type_text},
      {"application/json; charset=utf-8", "1", type_text},
      {"application/octet-streamx", "1", type_text},
      {"application/jsonp", "1", type_text},
      {std::nullopt, "1", type_text},
      {"", "1", type_text},
  };
  for (const auto& c : cases) {
    auto call = decode_call(post("/__ipc/depo_sil", c.type, args, std::nullopt, c.marker));
    const std::string label = std::string(c.type.value_or("(none)")) + " / " + std::string(c.marker.value_or("(none)"));
    if (c.error.empty()) {
      EXPECT_TRUE(call.has_value()) << label;
    } else {
      ASSERT_FALSE(call.has_value()) << label;
      EXPECT_EQ(call.error(), c.error) << label;
    }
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
