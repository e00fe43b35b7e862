// The tray icon and its menu, through the StatusNotifier protocol (AppIndicator).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/platform/tray_services.h"
#include "shell/result.h"
#include "shell/tray/tray.h"

namespace velinto::platform {

class TrayIcon final : public TrayChecks {
 public:
  // Called on the main thread when an item is chosen: its id, for a check item its new
  // state, and the icon's check marks to put back on failure.
  using OnItem = std::function<void(std::string_view id, std::optional<bool> checked, TrayChecks& checks)>;

  // Builds the menu and the icon (`icon_image`: a name in the icon theme or an image file's
  // absolute path). Fails when the desktop has no notification area to show it in.
  static Result<std::unique_ptr<TrayIcon>> create(const std::string& app_id, const std::string& tooltip,
                                                  const std::string& icon_image,
                                                  const std::vector<tray::MenuItem>& items, OnItem on_item);
  ~TrayIcon() override;

  void set_checked(std::string_view id, bool checked) override;

 private:
  TrayIcon() = default;

  struct Item {
    TrayIcon* owner;
    std::string id;
    void* widget;
  };
  void* indicator_ = nullptr;
  void* menu_ = nullptr;
  std::vector<std::unique_ptr<Item>> items_;
  OnItem on_item_;
  bool updating_ = false;  // set_checked toggles a check item without reporting it
};

}  // namespace velinto::platform
