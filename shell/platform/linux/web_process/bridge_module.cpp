// Loaded by WebKit into the web process. It gives the page's invoke function a way to the
// shell that carries a call and its answer in one message each: answers under the app scheme
// arrive in 8 KiB pieces, one main-loop turn and one message apiece, which made reading a
// 10 MiB file take most of a second.
//
// The function exists only in the main frame's own script world while that frame shows the
// app's origin: a frame of another origin, or a page of another origin in the main frame,
// never sees it (they keep the scheme, whose checks refuse them). The shell checks every call
// again as it checks a request under the scheme.
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "shell/app_origin.h"
#include "shell/call_message_format.h"

namespace {

// Where the page's invoke script looks for the function; it takes it away at once.
constexpr char kFunctionName[] = "__velintoKopru";

bool shows_app_origin(const char* uri) {
  if (uri == nullptr) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool ours = scheme != nullptr && host != nullptr && std::string_view(scheme) == velinto::kAppScheme &&
              std::string_view(host) == velinto::kAppHost && g_uri_get_port(parsed) == -1 &&
              g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ours;
}

// Calls `done(kind, value)` in the page: an ArrayBuffer for an answer, a text for a failure
// of the transport itself.
void call_done(JSCValue* done, const char* kind, JSCValue* value) {
  JSCContext* context = jsc_value_get_context(done);
  JSCValue* kind_value = jsc_value_new_string(context, kind);
  JSCValue* result = jsc_value_function_call(done, JSC_TYPE_VALUE, kind_value, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  if (result != nullptr) g_object_unref(result);
  g_object_unref(kind_value);
}

void fail_call(JSCValue* done, const char* text) {
  JSCValue* message = jsc_value_new_string(jsc_value_get_context(done), text);
  call_done(done, "failure", message);
  g_object_unref(message);
}

// The web process forbids array buffers over memory JavaScript did not allocate: answers are
// copied into one it did.
JSCValue* new_buffer(JSCContext* context, std::size_t size, JSCValue** array) {
  *array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
  return jsc_value_typed_array_get_buffer(*array);
}

JSCValue* buffer_of(JSCContext* context, GVariant* body) {
  gsize size = 0;
  const void* bytes = g_variant_get_fixed_array(body, &size, 1);
  JSCValue* array = nullptr;
  JSCValue* buffer = new_buffer(context, size, &array);
  if (size > 0) std::memcpy(jsc_value_typed_array_get_data(array, nullptr), bytes, size);
  g_object_unref(array);
  return buffer;
}

// The whole of the sealed memory file at `index` of `files`; null when it cannot be read.
JSCValue* buffer_of_file(JSCContext* context, GUnixFDList* files, gint32 index) {
  if (files == nullptr || index < 0 || index >= g_unix_fd_list_get_length(files)) return nullptr;
  int fd = g_unix_fd_list_get(files, index, nullptr);
  if (fd < 0) return nullptr;
  struct stat status {};
  JSCValue* buffer = nullptr;
  if (fstat(fd, &status) == 0 && status.st_size >= 0) {
    const auto size = static_cast<std::size_t>(status.st_size);
    JSCValue* array = nullptr;
    buffer = new_buffer(context, size, &array);
    auto* data = static_cast<char*>(jsc_value_typed_array_get_data(array, nullptr));
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = pread(fd, data + done, size - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    g_object_unref(array);
    if (done != size) g_clear_object(&buffer);
  }
  close(fd);
  return buffer;
}

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<JSCValue*>(data);
  GError* error = nullptr;
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  GVariant* parameters = answer != nullptr ? webkit_user_message_get_parameters(answer) : nullptr;
  if (answer == nullptr) {
    fail_call(done, error != nullptr ? error->message : "Kabuk yanıt vermedi.");
  } else if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(velinto::call_message::kAnswerType))) {
    fail_call(done, "Kabuğun yanıtı okunamadı.");
  } else {
    const char* kind = nullptr;
    GVariant* body = nullptr;
    gint32 file = velinto::call_message::kNoFile;
    g_variant_get(parameters, "(&s@ayh)", &kind, &body, &file);
    JSCValue* buffer = file == velinto::call_message::kNoFile
                           ? buffer_of(jsc_value_get_context(done), body)
                           : buffer_of_file(jsc_value_get_context(done), webkit_user_message_get_fd_list(answer), file);
    if (buffer != nullptr) {
      call_done(done, kind, buffer);
      g_object_unref(buffer);
    } else {
      fail_call(done, "Kabuğun yanıtı okunamadı.");
    }
    g_variant_unref(body);
  }
  if (answer != nullptr) g_object_unref(answer);
  g_clear_error(&error);
  g_object_unref(done);
}

// The body as bytes: a text travels as UTF-8; an ArrayBuffer or a typed array as it is.
GBytes* body_bytes(JSCValue* body) {
  if (jsc_value_is_string(body)) return jsc_value_to_string_as_bytes(body);
  if (jsc_value_is_array_buffer(body)) {
    gsize size = 0;
    gpointer data = jsc_value_array_buffer_get_data(body, &size);
    return g_bytes_new(data, size);
  }
  if (jsc_value_is_typed_array(body)) {
    gpointer data = jsc_value_typed_array_get_data(body, nullptr);
    return g_bytes_new(data, jsc_value_typed_array_get_size(body));
  }
  return nullptr;
}

// __velintoKopru(command, kind, body, headers, done): sends the call; `done` is called once.
void send_call(JSCValue* command, JSCValue* kind, JSCValue* body, JSCValue* headers, JSCValue* done,
               gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  if (!jsc_value_is_function(done)) return;
  if (!shows_app_origin(webkit_web_page_get_uri(page))) {
    fail_call(done, "Komut çağrısı bu sayfadan yapılamaz.");
    return;
  }
  GBytes* bytes = body_bytes(body);
  if (!jsc_value_is_string(command) || !jsc_value_is_string(kind) || !jsc_value_is_string(headers) ||
      bytes == nullptr) {
    if (bytes != nullptr) g_bytes_unref(bytes);
    fail_call(done, "Komut çağrısı okunamadı.");
    return;
  }
  char* command_text = jsc_value_to_string(command);
  char* kind_text = jsc_value_to_string(kind);
  char* headers_text = jsc_value_to_string(headers);
  GVariant* body_value = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  GVariant* parameters = g_variant_new("(sss@ays)", std::string(velinto::kAppOrigin).c_str(), command_text,
                                       kind_text, body_value, headers_text);
  WebKitUserMessage* message = webkit_user_message_new(velinto::call_message::kCallName, parameters);
  webkit_web_page_send_message_to_view(page, message, nullptr, on_answer, g_object_ref(done));
  g_free(command_text);
  g_free(kind_text);
  g_free(headers_text);
  g_bytes_unref(bytes);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame) || !shows_app_origin(webkit_frame_get_uri(frame))) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, kFunctionName, G_CALLBACK(send_call), g_object_ref(page),
                                              g_object_unref, G_TYPE_NONE, 5, JSC_TYPE_VALUE, JSC_TYPE_VALUE,
                                              JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(context, kFunctionName, function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
