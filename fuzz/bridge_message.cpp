// A call as the web process's bridge module sends it: the message's serialised parameters,
// which another process wrote and the shell only reads.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "shell/call_message.h"
#include "shell/call_message_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  namespace call_message = velinto::call_message;
  // GVariant reads serialised data from anyone: a malformed one gives default values, so
  // any bytes are a message of the call's type.
  GBytes* bytes = g_bytes_new(data, size);
  std::unique_ptr<GVariant, decltype(&g_variant_unref)> parameters(
      g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(call_message::kCallType), bytes, FALSE)),
      &g_variant_unref);
  g_bytes_unref(bytes);
  const auto call = call_message::decode(parameters.get());
  if (!call) {
    check(!call.error().empty(), "a refusal names its reason");
    return 0;
  }
  // The answer travels back as a message of its own type.
  call_message::AnswerBody answer(velinto::bridge::Answer(call->call.payload));
  std::unique_ptr<GVariant, decltype(&g_variant_unref)> encoded(g_variant_ref_sink(std::move(answer).encode()),
                                                                &g_variant_unref);
  check(g_variant_is_of_type(encoded.get(), G_VARIANT_TYPE(call_message::kAnswerType)), "the answer has its type");
  return 0;
}
