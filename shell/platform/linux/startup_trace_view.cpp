/*
 * Times start-up in two ways. print_startup_milestone stamps an event of this process with the
 * current time. trace_start_up hooks the view's load-changed signal and injects a page script that
 * posts the page's own milestones back over a script message channel. Both handlers read one
 * heap-held start time passed as their user data.
 */
#include "shell/platform/linux/startup_trace_view.h"

#include <iostream>
#include <string>

#include "shell/platform/process_start.h"
#include "shell/startup_trace.h"

namespace velinto::platform {

namespace {

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // The start time is the double allocated in trace_start_up.
  const double start = *static_cast<double*>(data);
  if (event == WEBKIT_LOAD_STARTED) print_startup_milestone(kWebProcessReady, start);
  if (event == WEBKIT_LOAD_COMMITTED) {
    print_startup_milestone(kLoadCommitted, start);
    // Disconnecting after the commit keeps later navigations from printing web-process-ready or
    // load-committed again.
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  }
}

void on_page_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Messages that are not strings are dropped, and text that parse_page_milestone rejects prints
  // nothing.
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  const auto milestone = parse_page_milestone(text);
  g_free(text);
  if (milestone) {
    // A page milestone carries its own time, stamped in the page, rather than the moment this
    // process received it.
    std::cout << startup_trace_line(milestone->name, *static_cast<double*>(data), milestone->at_epoch_ms)
              << std::endl;
  }
}

}  // namespace

void print_startup_milestone(std::string_view milestone, double start_epoch_ms) {
  // Flushed at once: the reader times nothing itself, but waits for the lines.
  std::cout << startup_trace_line(milestone, start_epoch_ms, epoch_ms_now()) << std::endl;
}

void trace_start_up(WebKitWebView* view, WebKitUserContentManager* content, double start_epoch_ms) {
  // Heap-held because both signal handlers read it after this function returns; nothing here frees
  // it.
  auto* start = new double(start_epoch_ms);
  const std::string channel(kStartupTraceChannel);
  // The signal's detail must be the same channel name that is registered on the next line.
  g_signal_connect(content, ("script-message-received::" + channel).c_str(), G_CALLBACK(on_page_report), start);
  webkit_user_content_manager_register_script_message_handler(content, channel.c_str());
  const std::string script(kStartupTracePageScript);
  // Injected in the top frame only, at document start, so it runs before the page's own scripts.
  WebKitUserScript* trace = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, trace);
  webkit_user_script_unref(trace);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), start);
}

}  // namespace velinto::platform
