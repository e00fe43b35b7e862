/*
 * Builds a StatusNotifier tray icon with a GTK menu, after first checking over D-Bus that a
 * watcher owns its name on the session bus. Each non-separator menu item gets a heap Item record,
 * owned by items_. The item's activate handler uses that record to reach the icon and report the
 * item's id and check state through on_item_. set_checked lets callers put check marks back; it
 * raises updating_ around the toggle so the activate signal this triggers is not reported as a
 * user choice.
 */
#include "shell/platform/linux/tray_icon.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace velinto::platform {

namespace {

// A notification area exists when a StatusNotifier host watches the session bus.
Result<void> notification_area_available() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    // The message is copied into the result before the GError is freed.
    std::string text = std::string("oturum veri yoluna bağlanılamadı: ") + error->message;
    g_error_free(error);
    return fail(text);
  }
  // The bus daemon reports whether any process owns the watcher name; the 2000 ms timeout bounds
  // how long start-up can wait on the bus.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &error);
  // The reply does not depend on the connection, so the bus is released before the reply is read.
  g_object_unref(bus);
  if (reply == nullptr) {
    std::string text = std::string("bildirim alanı sorgulanamadı: ") + error->message;
    g_error_free(error);
    return fail(text);
  }
  gboolean has_owner = FALSE;
  g_variant_get(reply, "(b)", &has_owner);
  g_variant_unref(reply);
  if (!has_owner) return fail("masaüstünde bildirim alanı yok");
  return {};
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const std::string& app_id, const std::string& tooltip,
                                                   const std::string& icon_image,
                                                   const std::vector<tray::MenuItem>& items, OnItem on_item) {
  // Checked before any widget exists, so a missing tray leaves nothing to clean up.
  if (auto available = notification_area_available(); !available) return fail(available.error());

  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<TrayIcon> icon(new TrayIcon());
  icon->on_item_ = std::move(on_item);
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : items) {
    GtkWidget* widget = nullptr;
    switch (item.kind) {
      case tray::MenuItem::Kind::kSeparator:
        widget = gtk_separator_menu_item_new();
        break;
      case tray::MenuItem::Kind::kCheck:
        widget = gtk_check_menu_item_new_with_label(item.label.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        break;
      case tray::MenuItem::Kind::kItem:
        widget = gtk_menu_item_new_with_label(item.label.c_str());
        break;
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    // Separators are appended to the menu but get no Item, so they never report a choice.
    if (item.kind == tray::MenuItem::Kind::kSeparator) continue;
    // items_ owns each Item for the icon's lifetime, so the pointer given as signal data stays
    // valid while the menu exists.
    auto* entry = new Item{icon.get(), item.id, widget};
    icon->items_.emplace_back(entry);
    g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* menu_item, gpointer data) {
                       auto* self = static_cast<Item*>(data);
                       // While set_checked toggles a check item, the resulting activate signal is
                       // dropped here.
                       if (self->owner->updating_) return;
                       std::optional<bool> checked;
                       if (GTK_IS_CHECK_MENU_ITEM(menu_item)) {
                         // GTK has already toggled the check item when activate fires, so this
                         // reads the new state; plain items report no state.
                         checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(menu_item));
                       }
                       self->owner->on_item_(self->id, checked, *self->owner);
                     }),
                     entry);
  }
  gtk_widget_show_all(menu);

  // The host looks a name up in its icon theme; an absolute path works as a name too.
  AppIndicator* indicator =
      app_indicator_new(app_id.c_str(), icon_image.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  // The tooltip text serves as both the icon's description and, on the next line, its title.
  app_indicator_set_icon_full(indicator, icon_image.c_str(), tooltip.c_str());
  app_indicator_set_title(indicator, tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  // The "open" item answers the icon's primary activation where the host offers it.
  for (const auto& entry : icon->items_) {
    // If several items had the id open, the last one would become the target.
    if (entry->id == "open") app_indicator_set_secondary_activate_target(indicator, GTK_WIDGET(entry->widget));
  }
  // The indicator is shown only once its status is set to active.
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  icon->indicator_ = indicator;
  icon->menu_ = menu;
  return icon;
}

TrayIcon::~TrayIcon() {
  // This releases the reference taken by app_indicator_new.
  if (indicator_ != nullptr) g_object_unref(indicator_);
}

void TrayIcon::set_checked(std::string_view id, bool checked) {
  for (const auto& entry : items_) {
    // Every check item with a matching id is updated; a plain item with that id is skipped.
    if (entry->id != id || !GTK_IS_CHECK_MENU_ITEM(entry->widget)) continue;
    updating_ = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry->widget), checked);
    updating_ = false;
  }
}

}  // namespace velinto::platform
