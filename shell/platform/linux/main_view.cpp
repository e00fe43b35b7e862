#include "shell/platform/linux/main_view.h"

#include <cstdio>
#include <string>

#include "shell/app_origin.h"
#include "shell/invoke_script.h"
#include "shell/navigation_policy.h"
#include "shell/platform/linux/call_messages.h"
#include "shell/platform/linux/startup_trace_view.h"
#include "shell/platform/linux/web_memory.h"
#include "shell/state.h"

namespace velinto::platform {

namespace {

struct AutomationInfo {
  std::string name;
  std::string version;
  WebKitWebView* view = nullptr;
};

void open_outside(const char* uri) {
  // Failures of the system's handler are ignored: there is nothing the page could do.
  g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
}

// Decides where the action's address goes and hands it to the system's handler when it
// goes outside.
NavigationDecision decide_and_open_outside(WebKitNavigationAction* action, const AppScheme& scheme) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationDecision verdict = decide_navigation(uri != nullptr ? uri : "", scheme.shell->application_address());
  if (verdict == NavigationDecision::kOutside) open_outside(uri);
  return verdict;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: WebKit's default
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  NavigationDecision verdict = decide_and_open_outside(action, *static_cast<AppScheme*>(data));
  // A new window is never created; the page stays where it is.
  if (verdict == NavigationDecision::kStay && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// A script's window.open asks for a view straight away, without a new-window decision: it
// gets the same decision here, and never a view.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  (void)decide_and_open_outside(action, *static_cast<AppScheme*>(data));
  return nullptr;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<AutomationInfo*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* info = static_cast<AutomationInfo*>(data);
  WebKitApplicationInfo* app = webkit_application_info_new();
  webkit_application_info_set_name(app, info->name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(info->version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(app, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, app);
  webkit_application_info_unref(app);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), info);
}

void add_start_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

WebKitWebView* create_main_view(const MainViewOptions& options, AppScheme* scheme) {
  const std::string data = (options.data_folder / "data").string();
  const std::string cache = (options.data_folder / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = new_lean_web_context(manager);
  g_object_unref(manager);
  register_app_scheme(context, scheme);
  load_bridge_module(context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_start_script(content, invoke_script());
  if (options.drive_script) add_start_script(content, *options.drive_script);

  if (options.automation) webkit_web_context_set_automation_allowed(context, TRUE);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", options.automation, nullptr));
  // Composited drawing keeps GL buffers and a compositing thread in the web process (about 85 MiB
  // of its memory here) for pages that gain nothing from them: notes, menus and a drawing canvas.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  turn_off_unused_features(webkit_web_view_get_settings(view));
  if (options.trace_start_epoch_ms) trace_start_up(view, content, *options.trace_start_epoch_ms);
  g_object_unref(content);
  scheme->main_view = view;
  if (options.automation) {
    // Lives as long as the process: sessions may start at any time.
    auto* info = new AutomationInfo{options.app_name, options.version, view};
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), info);
  }
  // The context lives as long as the process, like the view.

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), scheme);
  g_signal_connect(view, "create", G_CALLBACK(on_create), scheme);
  answer_call_messages(view, scheme);

  const std::string entry = std::string(kAppOrigin) + "/";
  webkit_web_view_load_uri(view, entry.c_str());
  return view;
}

}  // namespace velinto::platform
