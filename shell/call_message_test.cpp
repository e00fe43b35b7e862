/*
 * Tests call_message by building parameters the way the bridge module does and checking decode's
 * results and refusals. It also checks that each answer kind encodes to an (sayh) tuple, inline
 * with file -1 or empty with file 0.
 */
#include "shell/call_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "shell/call_message_format.h"

namespace velinto::call_message {
namespace {

using bridge::Bytes;
using bridge::Json;
using VariantRef = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;

// Parameters as the bridge module builds them.
VariantRef message(std::string_view origin, std::string_view command, std::string_view kind, std::string_view body,
                   std::string_view headers = "") {
  // Element size 1 copies the body's bytes into a fixed byte array, so embedded NUL bytes are
  // kept.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, body.data(), body.size(), 1);
  // The floating variant is sunk so VariantRef owns the only reference and unrefs it at scope end.
  return VariantRef(g_variant_ref_sink(g_variant_new("(sss@ays)", std::string(origin).c_str(),
                                                      std::string(command).c_str(), std::string(kind).c_str(),
                                                      bytes, std::string(headers).c_str())),
                    &g_variant_unref);
}

TEST(CallMessageDecode, JsonBytesHeadersAndTheCallersOrigin) {
  auto json = decode(message("velinto://app", "depo_oku", "json", R"({"yol":"kavrak.json"})").get());
  ASSERT_TRUE(json.has_value()) << json.error();
  EXPECT_EQ(json->origin, "velinto://app");
  EXPECT_EQ(json->call.command, "depo_oku");
  EXPECT_EQ(std::get<Json>(json->call.payload), (Json{{"yol", "kavrak.json"}}));
  EXPECT_TRUE(json->call.headers.empty());

  // Bytes of every value survive, NUL included; header texts of any script too.
  auto raw = decode(message("https://elsewhere.example", "depo_yaz", "bytes", std::string_view("\0\xff\x01", 3),
                            R"({"yol":"agac/a.yjs","ad":"özüt","n":1})").get());
  ASSERT_TRUE(raw.has_value()) << raw.error();
  EXPECT_EQ(raw->origin, "https://elsewhere.example");
  EXPECT_EQ(std::get<Bytes>(raw->call.payload), (Bytes{0, 255, 1}));
  // Headers are compared as decoded: this expected list is in key order, not in the order they
  // were sent.
  EXPECT_EQ(raw->call.headers, (bridge::Headers{{"ad", "özüt"}, {"yol", "agac/a.yjs"}}));

  // An empty JSON body decodes to an empty object rather than failing.
  auto empty = decode(message("velinto://app", "get_server", "json", "").get());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(std::get<Json>(empty->call.payload), Json::object());
}

TEST(CallMessageDecode, RefusesWhatIsNotACall) {
  VariantRef wrong_type(g_variant_ref_sink(g_variant_new("(ss)", "velinto://app", "depo_oku")), &g_variant_unref);
  struct Case {
    GVariant* parameters;
    std::string error;
  };
  // Each case breaks one step: the body kind, the command name (a slash or empty), a JSON body
  // that is an array rather than an object, or unreadable header text.
  VariantRef kinds = message("velinto://app", "depo_oku", "text", "{}");
  VariantRef name = message("velinto://app", "a/b", "json", "{}");
  VariantRef no_name = message("velinto://app", "", "json", "{}");
  VariantRef args = message("velinto://app", "set_server", "json", "[1]");
  VariantRef headers = message("velinto://app", "depo_yaz", "bytes", "", "{nope");
  const Case cases[] = {
      {nullptr, "Komut çağrısı okunamadı."},
      {wrong_type.get(), "Komut çağrısı okunamadı."},
      {kinds.get(), "Komut çağrısının gövde türü okunamadı."},
      {name.get(), "Komut adı okunamadı."},
      {no_name.get(), "Komut adı okunamadı."},
      {args.get(), "'set_server' komutunun argümanları okunamadı."},
      {headers.get(), "'depo_yaz' komutunun başlıkları okunamadı."},
  };
  for (const auto& c : cases) {
    auto call = decode(c.parameters);
    ASSERT_FALSE(call.has_value()) << c.error;
    EXPECT_EQ(call.error(), c.error);
  }
}

TEST(CallMessageEncode, AnswerKindsAsTheSchemeGivesThem) {
  struct Case {
    Result<bridge::Answer> answer;
    std::string kind;
    std::string body;
  } cases[] = {
      {bridge::Answer(Json{{"a", "ç"}}), "json", R"({"a":"ç"})"},
      {bridge::Answer(Bytes{0, 255, 0}), "bytes", std::string("\0\xff\0", 3)},
      {bridge::Answer(Bytes{}), "bytes", ""},
      {fail("Dosya yok."), "error", R"("Dosya yok.")"},
  };
  for (auto& c : cases) {
    AnswerBody body(std::move(c.answer));
    EXPECT_EQ(body.kind(), c.kind);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.bytes().data()), body.bytes().size()), c.body);

    // encode_in_file() is const and runs first, because encode() moves the body out of the
    // AnswerBody.
    VariantRef in_file(g_variant_ref_sink(body.encode_in_file()), &g_variant_unref);
    VariantRef inline_body(g_variant_ref_sink(std::move(body).encode()), &g_variant_unref);
    for (const auto& [encoded, file, text] : {std::tuple{inline_body.get(), kNoFile, c.body},
                                              std::tuple{in_file.get(), 0, std::string()}}) {
      ASSERT_TRUE(g_variant_is_of_type(encoded, G_VARIANT_TYPE(kAnswerType)));
      const char* kind = nullptr;
      GVariant* bytes = nullptr;
      // Seeded with a value that no case expects, so the check shows that the handle was really
      // written.
      gint32 handle = 7;
      g_variant_get(encoded, "(&s@ayh)", &kind, &bytes, &handle);
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
      EXPECT_EQ(kind, c.kind);
      EXPECT_EQ(handle, file);
      EXPECT_EQ(std::string(data != nullptr ? data : "", size), text) << c.kind;
      g_variant_unref(bytes);
    }
  }
}

}  // namespace
}  // namespace velinto::call_message
