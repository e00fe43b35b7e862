#include "shell/platform/linux/call_messages.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "shell/call_message.h"
#include "shell/call_message_format.h"
#include "shell/platform/linux/main_thread.h"

namespace velinto::platform {

namespace {

constexpr char kModuleFile[] = "libvelinto-kopru.so";

using MessageRef = std::shared_ptr<WebKitUserMessage>;

void reply(const MessageRef& message, Result<bridge::Answer> answer) {
  webkit_user_message_send_reply(message.get(),
                                 webkit_user_message_new(call_message::kAnswerName, call_message::encode(std::move(answer))));
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), call_message::kCallName) != 0) return FALSE;
  const auto& scheme = *static_cast<const AppScheme*>(data);
  MessageRef kept(WEBKIT_USER_MESSAGE(g_object_ref(message)), &g_object_unref);

  auto decoded = call_message::decode(webkit_user_message_get_parameters(message));
  if (!decoded) {
    reply(kept, fail(decoded.error()));
    return TRUE;
  }
  // Async answers come from worker threads; WebKit must be answered on the main thread.
  scheme.dispatcher->dispatch(std::move(decoded->call), caller_of(scheme, view, std::move(decoded->origin)),
                              [kept](Result<bridge::Answer> answer) {
                                run_on_main_thread([kept, answer = std::move(answer)]() mutable {
                                  reply(kept, std::move(answer));
                                });
                              });
  return TRUE;
}

}  // namespace

void load_bridge_module(WebKitWebContext* context) {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  for (const auto& folder : {program.parent_path() / "web-extensions",
                             program.parent_path().parent_path() / "lib" / "velinto" / "web-extensions"}) {
    if (std::filesystem::is_regular_file(folder / kModuleFile, ec)) {
      webkit_web_context_set_web_extensions_directory(context, folder.c_str());
      return;
    }
  }
}

void answer_call_messages(WebKitWebView* view, const AppScheme* scheme) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), const_cast<AppScheme*>(scheme));
}

}  // namespace velinto::platform
