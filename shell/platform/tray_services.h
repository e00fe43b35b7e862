// Desktop services of the notification area: global shortcuts, start at logon, the
// tray icon's check marks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto::platform {

// Main thread only.
class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  // Binds a GTK accelerator ("<Control><Alt>n") for the whole desktop; `on_press` runs
  // on the main thread at each key press. Fails when another program holds the keys.
  virtual Result<void> bind(const std::string& accelerator, std::function<void()> on_press) = 0;
};

// The per-user entry that starts the program at logon with "--minimized".
class Autostart {
 public:
  virtual ~Autostart() = default;
  // nullopt when it cannot be determined.
  virtual std::optional<bool> enabled() const = 0;
  virtual Result<void> enable() = 0;
  virtual Result<void> disable() = 0;
};

// The tray menu's check items as the platform shows them. Main thread only.
class TrayChecks {
 public:
  virtual ~TrayChecks() = default;
  virtual void set_checked(std::string_view id, bool checked) = 0;
};

}  // namespace velinto::platform
