/*
 * Wraps one GTK top-level window around the web view and serves as the Desktop the commands call.
 * The constructor restores the saved geometry and connects four window signals, each with this
 * object as its data. Configure and window-state events keep state_ current. Delete saves state_
 * and asks close_request_, and destroy clears window_ and quits the main loop. end_program also
 * quits the loop, and exit_code() reports the code it set.
 */
#include "shell/platform/linux/gtk_desktop.h"

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace velinto::platform {

GtkDesktop::GtkDesktop(GtkWidget* view, std::string title, std::filesystem::path state_file)
    : view_(view), state_file_(std::move(state_file)) {
  // A missing or unreadable state file gives the WindowState defaults.
  state_ = load_window_state(state_file_).value_or(WindowState{});

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  gtk_window_set_role(GTK_WINDOW(window_), "main");
  GdkGeometry minimum{};
  minimum.min_width = kMinWindowWidth;
  minimum.min_height = kMinWindowHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(GTK_WINDOW(window_), state_.width, state_.height);
  // The position is restored only when both coordinates were saved.
  if (state_.x && state_.y) gtk_window_move(GTK_WINDOW(window_), *state_.x, *state_.y);
  gtk_window_set_decorated(GTK_WINDOW(window_), state_.decorated);
  // Maximised and fullscreen are applied after the default size, so leaving them returns the
  // window to its saved normal size.
  if (state_.maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (state_.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));

  gtk_container_add(GTK_CONTAINER(window_), view_);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

GtkDesktop::~GtkDesktop() {
  if (window_ != nullptr) {
    // Disconnected first, so destroying the window here does not run on_destroy, which would write
    // to this object and quit the main loop.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

void GtkDesktop::set_icon(const AppIcon& icon) {
  if (window_ == nullptr) return;
  if (!icon.name.empty()) {
    gtk_window_set_icon_name(GTK_WINDOW(window_), icon.name.c_str());
    return;
  }
  // The icon file is scaled to 128 by 128. The window takes its own reference, so this one is
  // dropped.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(icon.file.c_str(), 128, 128, nullptr);
  if (pixbuf == nullptr) return;
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
  g_object_unref(pixbuf);
}

void GtkDesktop::present_at_start(bool visible) {
  gtk_widget_show_all(view_);
  // Realised but unmapped when hidden, so the page loads and runs either way.
  gtk_widget_realize(window_);
  if (visible) gtk_widget_show(window_);
}

void GtkDesktop::show_main_window() {
  if (window_ == nullptr) return;
  // Deiconify, show and present together bring back a window that was minimised or hidden.
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_widget_show(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

void GtkDesktop::hide_main_window() {
  if (window_ != nullptr) gtk_widget_hide(window_);
}

void GtkDesktop::show_notice(const std::string& caption, const std::string& text) {
  // Not run modally: the event loop goes on while it is open.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // The dialog destroys itself on any response, including being closed.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

void GtkDesktop::close_main_window() {
  // Goes through delete-event like a user's close, so on_delete saves state and the close handler
  // may keep the window.
  if (window_ != nullptr) gtk_window_close(GTK_WINDOW(window_));
}

void GtkDesktop::evaluate_in_main_window(const std::string& script) {
  if (window_ == nullptr) return;
  // The result is not awaited: no callback is given.
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void GtkDesktop::run_later(std::chrono::milliseconds delay, std::function<void()> task) {
  // The task lives on the heap, owned by the timeout source. The destroy function deletes it after
  // its single run.
  auto* heap = new std::function<void()>(std::move(task));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkDesktop::end_program(int code) {
  // Stored before quitting, so exit_code() holds it once gtk_main returns.
  exit_code_ = code;
  gtk_main_quit();
}

gboolean GtkDesktop::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkDesktop*>(data);
  // Only the normal geometry is kept: a maximised window restores to its earlier size.
  if (!self->state_.maximized && !self->state_.fullscreen) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    self->state_.width = width;
    self->state_.height = height;
    // Wayland gives a window no position on the screen (what GTK reports there is its
    // shadow's offset): keep the one an X11 session saved instead.
    if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget))) {
      int x = 0, y = 0;
      gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
      self->state_.x = x;
      self->state_.y = y;
    }
  }
  // FALSE lets the event go on to GTK's own handling.
  return FALSE;
}

gboolean GtkDesktop::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkDesktop*>(data);
  // Both flags are recomputed from the new state on every event, so leaving maximised clears the
  // flag.
  self->state_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  self->state_.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

gboolean GtkDesktop::on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkDesktop*>(data);
  // Decoration is read at close time, since it may have changed after start. State is saved before
  // the handler runs, so it is saved even when the window is kept.
  self->state_.decorated = gtk_window_get_decorated(GTK_WINDOW(widget));
  self->save_state();
  if (self->close_request_ && !self->close_request_()) return TRUE;  // kept (hidden)
  return FALSE;
}

void GtkDesktop::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkDesktop*>(data);
  // From here on the methods that check window_ do nothing, and has_main_window() is false.
  self->window_ = nullptr;
  gtk_main_quit();
}

void GtkDesktop::save_state() {
  // Best effort: losing the geometry is not worth a message.
  (void)save_window_state(state_file_, state_);
}

}  // namespace velinto::platform
