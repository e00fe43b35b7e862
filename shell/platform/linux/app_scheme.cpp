/*
 * Serves the app's own URI scheme inside WebKit. Each request for the app origin is handled in one
 * of two ways: a command call is decoded and passed to the dispatcher, and anything else is
 * answered from the asset server. In local mode, responses under the API prefix are first filtered
 * on a worker as notes images. Every answer becomes a WebKit scheme response through finish.
 * Answers produced off the main thread are posted back to it, and a held reference keeps the
 * request alive until then.
 */
#include "shell/platform/linux/app_scheme.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "shell/app_origin.h"
#include "shell/assets/notes_images.h"
#include "shell/ipc_transport.h"
#include "shell/page_origin.h"
#include "shell/platform/linux/main_thread.h"
#include "shell/state.h"

namespace velinto::platform {

namespace {

using RequestRef = std::unique_ptr<WebKitURISchemeRequest, decltype(&g_object_unref)>;

// Takes a new reference on the request so it survives until an answer arrives from another thread;
// the holder releases it when the last copy goes.
RequestRef keep(WebKitURISchemeRequest* request) {
  return RequestRef(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), &g_object_unref);
}

void finish(WebKitURISchemeRequest* request, int status,
            const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
  // g_bytes_new copies the body, so the string parameter may go away once this function returns.
  auto* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  // WebKit reads the MIME type from the content type set here, not from the headers;
  // scripts and styles also need the Content-Type header itself.
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    // Names are compared without regard to case, so a lower-case "content-type" also sets the MIME
    // type.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Releases the objects created above once the request has been finished with the response.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  // Reads in 64 KiB chunks until end of stream; a negative count also stops the loop, keeping what
  // was read so far.
  char buffer[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

// Both a missing header map and a missing header give nullopt; the view points into the headers
// object.
std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
  if (headers == nullptr) return std::nullopt;
  const char* value = soup_message_headers_get_one(headers, name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

void finish_asset(WebKitURISchemeRequest* request, assets::Response response) {
  std::vector<std::pair<std::string, std::string>> headers;
  for (auto& h : response.headers) headers.emplace_back(std::move(h.name), std::move(h.value));
  finish(request, response.status, headers, std::string(response.body.begin(), response.body.end()));
}

void answer_call(WebKitURISchemeRequest* request, const Result<bridge::Answer>& answer) {
  ipc::IpcResponse response = ipc::encode_answer(answer);
  finish(request, 200, response.headers, std::move(response.body));
}

void handle_call(const AppScheme& scheme, WebKitURISchemeRequest* request, std::string_view path) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  ipc::IpcRequest ipc_request{
      .path = path,
      .method = method != nullptr ? method : "GET",
      .content_type = header(headers, "Content-Type"),
      .marker = header(headers, std::string(ipc::kCallMarkerHeader).c_str()),
      .packed_headers = header(headers, "X-Kavrak-Headers"),
      .body = read_body(request),
  };
  auto call = ipc::decode_call(ipc_request);
  // A call that does not decode is still answered with status 200, with the failure carried inside
  // the encoded answer.
  if (!call) {
    answer_call(request, fail(call.error()));
    return;
  }

  // The caller is named by the request's web view and its Origin header, which the access rule
  // then checks.
  bridge::Caller caller = caller_of(scheme, webkit_uri_scheme_request_get_web_view(request),
                                     header(headers, "Origin").transform([](auto v) { return std::string(v); }));

  // Async answers come from worker threads; WebKit must be finished on the main thread.
  auto shared = std::make_shared<RequestRef>(keep(request));
  // The completion may run on any thread and only posts the answer; the shared holder keeps the
  // request referenced until that posted task has run.
  scheme.dispatcher->dispatch(std::move(*call), caller, [shared](Result<bridge::Answer> answer) {
    run_on_main_thread([shared, answer = std::move(answer)] { answer_call(shared->get(), answer); });
  });
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<const AppScheme*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // A missing or empty path counts as "/".
  std::string path = raw_path != nullptr && raw_path[0] != '\0' ? raw_path : "/";

  // Only the app's own host is served under the scheme.
  if (page_origin(uri != nullptr ? uri : "") != kAppOrigin) {
    // A 404 with an empty body, given before the path is looked at.
    finish(request, 404, {{"Content-Type", "text/plain"}}, {});
    return;
  }
  // Command calls are recognised by path prefix before assets, so no asset can take over the IPC
  // path.
  if (path.starts_with(kIpcPathPrefix)) {
    handle_call(scheme, request, path);
    return;
  }

  // The asset server answers first, on the main thread. Outside local mode, API-prefixed paths are
  // sent back with that response as it is.
  assets::Response response = scheme.assets->respond(path);
  if (scheme.shell->local_mode && path.starts_with(assets::kApiPrefix)) {
    // Notes images are read from disk: off the main thread, answered back on it.
    Shell* shell = scheme.shell;
    auto shared = std::make_shared<RequestRef>(keep(request));
    scheme.run_async([shell, shared, path, response = std::move(response)]() mutable {
      // The notes folder is passed as a callback, so it is read on the worker only when the filter
      // asks for it.
      auto image = assets::filter_notes_image(path, [shell] { return shell->notes_folder(); },
                                              std::move(response));
      run_on_main_thread([shared, image = std::move(image)]() mutable {
        finish_asset(shared->get(), std::move(image));
      });
    });
    return;
  }
  finish_asset(request, std::move(response));
}

}  // namespace

bridge::Caller caller_of(const AppScheme& scheme, WebKitWebView* view, std::optional<std::string> origin) {
  const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  // Only the registered main view gets the label "main", the label main_capability carries; any
  // other view gets an empty label. The page origin comes from the view's current URI, or is
  // "null" when there is none.
  return bridge::Caller{
      .window_label = view != nullptr && view == scheme.main_view ? "main" : "",
      .page_origin = page_origin(page != nullptr ? page : ""),
      .origin_header = std::move(origin),
  };
}

void register_app_scheme(WebKitWebContext* context, AppScheme* scheme) {
  const std::string name(kAppScheme);
  // No destroy function is given, so WebKit never frees `scheme`.
  webkit_web_context_register_uri_scheme(context, name.c_str(), on_request, scheme, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure and CORS-enabled registration lets the scheme's pages count as secure and makes fetches
  // to it follow CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

}  // namespace velinto::platform
