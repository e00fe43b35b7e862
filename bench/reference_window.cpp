// The bare WebKitGTK window the program's start-up is compared with: one window, one web
// view, a one-line page from a custom scheme. It prints the same start-up milestones as the
// program (window created, web process ready, load committed, DOMContentLoaded) and runs
// until it is ended.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/platform/linux/startup_trace_view.h"
#include "shell/platform/process_start.h"
#include "shell/startup_trace.h"

namespace {

constexpr char kPage[] = "<!doctype html><html><head><title>ref</title></head><body><p>ok</p></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* body = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, body, sizeof kPage - 1, "text/html");
  g_object_unref(body);
}

}  // namespace

int main(int argc, char** argv) {
  const double trace_start =
      velinto::platform::process_start_epoch_ms().value_or(velinto::platform::epoch_ms_now());
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "ref", serve, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  velinto::platform::trace_start_up(view, content, trace_start);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "ref://bench/");
  gtk_widget_show_all(window);
  velinto::platform::print_startup_milestone(velinto::kWindowCreated, trace_start);
  gtk_main();
  return 0;
}
