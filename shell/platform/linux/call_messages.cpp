/*
 * Answers command calls that arrive as WebKit user messages from the web extension module, and
 * points WebKit at that module's folder. Each call message is decoded, dispatched with its caller,
 * and answered by a reply sent on the main thread. A reply body of 64 KiB or more goes through a
 * sealed memory file passed as a descriptor, and a smaller one goes in the message itself.
 */
#include "shell/platform/linux/call_messages.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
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

// From this size on an answer's body travels in a memory file rather than in the message.
constexpr std::size_t kInFileFrom = 64 * 1024;

// A memory file holding `bytes`, sealed so that its reader can trust its size and contents;
// -1 when one cannot be made.
int sealed_memory_file(std::span<const std::uint8_t> bytes) {
  // Sealing must be allowed at creation for the seals added below; CLOEXEC keeps the descriptor
  // out of child programs.
  int fd = memfd_create("velinto-yanit", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; a zero or failed write stops the loop, and the short length
    // then makes the function give up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // The seals forbid any further change to size or contents, and F_SEAL_SEAL forbids changing the
  // seals, so the receiver sees exactly these bytes.
  if (written != bytes.size() ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void reply(const MessageRef& message, Result<bridge::Answer> answer) {
  call_message::AnswerBody body(std::move(answer));
  WebKitUserMessage* answer_message = nullptr;
  // For example, a 70,000-byte body goes in a file. A 1,000-byte body goes in the message, and so
  // does a large one whose file could not be made.
  if (body.bytes().size() >= kInFileFrom) {
    if (int fd = sealed_memory_file(body.bytes()); fd >= 0) {
      GUnixFDList* files = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
      answer_message = webkit_user_message_new_with_fd_list(call_message::kAnswerName, body.encode_in_file(), files);
      g_object_unref(files);
    }
  }
  if (answer_message == nullptr) {
    answer_message = webkit_user_message_new(call_message::kAnswerName, std::move(body).encode());
  }
  webkit_user_message_send_reply(message.get(), answer_message);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  // Returning FALSE for other message names leaves them to other handlers of the signal.
  if (g_strcmp0(webkit_user_message_get_name(message), call_message::kCallName) != 0) return FALSE;
  const auto& scheme = *static_cast<const AppScheme*>(data);
  // The reference is kept because the reply may be sent after this handler returns, from the
  // posted main-thread task.
  MessageRef kept(WEBKIT_USER_MESSAGE(g_object_ref(message)), &g_object_unref);

  auto decoded = call_message::decode(webkit_user_message_get_parameters(message));
  if (!decoded) {
    // A message that does not decode is still answered, so the sender gets the error as its reply.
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
  // The module is searched for beside the program, then under lib/velinto/web-extensions in the
  // program folder's parent; the first folder holding it wins, and if neither does, no folder is
  // set.
  for (const auto& folder : {program.parent_path() / "web-extensions",
                             program.parent_path().parent_path() / "lib" / "velinto" / "web-extensions"}) {
    if (std::filesystem::is_regular_file(folder / kModuleFile, ec)) {
      webkit_web_context_set_web_extensions_directory(context, folder.c_str());
      return;
    }
  }
}

void answer_call_messages(WebKitWebView* view, const AppScheme* scheme) {
  // The const_cast only satisfies the gpointer parameter; on_user_message reads the scheme as
  // const.
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), const_cast<AppScheme*>(scheme));
}

}  // namespace velinto::platform
