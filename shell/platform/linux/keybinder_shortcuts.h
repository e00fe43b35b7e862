// Desktop-wide shortcuts on X11 through keybinder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/platform/tray_services.h"

namespace velinto::platform {

// Each successful bind adds one entry to bindings_, and the destructor unbinds them.
class KeybinderShortcuts final : public GlobalShortcuts {
 public:
  KeybinderShortcuts();
  ~KeybinderShortcuts() override;

  Result<void> bind(const std::string& accelerator, std::function<void()> on_press) override;

 private:
  // One bound accelerator and its callback. Its address is the data keybinder passes back on a
  // press.
  struct Binding {
    std::string accelerator;
    std::function<void()> on_press;
  };
  std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace velinto::platform
