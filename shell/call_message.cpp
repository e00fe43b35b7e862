/*
 * Converts between GVariant message parameters and bridge calls and answers. decode() checks the
 * parameter type and body kind, borrows the strings, and passes command, kind, body and headers to
 * ipc::decode_payload. AnswerBody holds an answer's kind and body: raw bytes are moved in
 * directly, and everything else comes from ipc::encode_answer_body. encode() then hands the body's
 * storage to a GBytes without copying it. encode_in_file() produces the same tuple with an empty
 * body and file index 0, for answers sent as a file.
 */
#include "shell/call_message.h"

#include <memory>
#include <optional>
#include <string_view>

#include "shell/call_message_format.h"
#include "shell/ipc_transport.h"

namespace velinto::call_message {

namespace {

// The variant takes its own reference to bytes, so dropping ours leaves the variant the only
// owner.
GVariant* bytestring(GBytes* bytes) {
  GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return value;
}

// Moves `data` into a GBytes that frees it when the variant is done with it.
template <class Container>
GBytes* take(Container data) {
  // The container is moved to the heap, and the free function deletes it when GLib releases the
  // bytes. The variant therefore points at the answer's own storage with no copy.
  auto* owned = new Container(std::move(data));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer p) { delete static_cast<Container*>(p); }, owned);
}

}  // namespace

Result<DecodedCall> decode(GVariant* parameters) {
  // A null pointer and any tuple other than kCallType give the same unreadable-call text.
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kCallType))) {
    return fail("Komut çağrısı okunamadı.");
  }
  const char* origin = nullptr;
  const char* command = nullptr;
  const char* kind = nullptr;
  const char* headers = nullptr;
  GVariant* body = nullptr;
  // The "&s" strings are borrowed from parameters and are valid only while it lives. "@ay" returns
  // a new reference, which body_ref releases on every return path.
  g_variant_get(parameters, "(&s&s&s@ay&s)", &origin, &command, &kind, &body, &headers);
  std::unique_ptr<GVariant, decltype(&g_variant_unref)> body_ref(body, &g_variant_unref);

  std::string_view kind_text(kind);
  if (kind_text != "json" && kind_text != "bytes") return fail("Komut çağrısının gövde türü okunamadı.");
  gsize size = 0;
  // An empty byte array can yield a null pointer, so the view below falls back to an empty
  // literal. An empty JSON body then decodes to an empty object.
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(body, &size, 1));
  std::string_view headers_text(headers);
  auto call = ipc::decode_payload(command, kind_text == "bytes" ? ipc::PayloadKind::kBytes : ipc::PayloadKind::kJson,
                                  std::string_view(data != nullptr ? data : "", size),
                                  headers_text.empty() ? std::nullopt : std::optional(headers_text));
  if (!call) return fail(call.error());
  // origin is copied into the std::string here, before the borrowed parameters can go away.
  return DecodedCall{.call = std::move(*call), .origin = origin};
}

AnswerBody::AnswerBody(Result<bridge::Answer> answer) {
  if (answer) {
    // Only a successful Bytes answer skips encode_answer_body. JSON answers and errors both take
    // the encoded kind and text.
    if (auto* bytes = std::get_if<bridge::Bytes>(&*answer)) {
      kind_ = "bytes";
      body_ = std::move(*bytes);
      return;
    }
  }
  ipc::EncodedAnswer encoded = ipc::encode_answer_body(answer);
  kind_ = encoded.kind;
  body_ = std::move(encoded.body);
}

std::span<const std::uint8_t> AnswerBody::bytes() const {
  return std::visit(
      [](const auto& body) {
        // Views body_ in place, so the span is valid only until the AnswerBody is moved from or
        // destroyed.
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
      },
      body_);
}

GVariant* AnswerBody::encode() && {
  GBytes* bytes = std::visit([](auto& body) { return take(std::move(body)); }, body_);
  // kind_ is a view that may not end in NUL, so it is copied to a std::string before being given
  // as "s".
  return g_variant_new("(s@ayh)", std::string(kind_).c_str(), bytestring(bytes), kNoFile);
}

GVariant* AnswerBody::encode_in_file() const {
  // The body is left empty, and handle 0 names the message's first file, which carries the bytes.
  return g_variant_new("(s@ayh)", std::string(kind_).c_str(), bytestring(g_bytes_new(nullptr, 0)), 0);
}

}  // namespace velinto::call_message
