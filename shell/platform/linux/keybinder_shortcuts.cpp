/*
 * Binds X11 desktop-wide key combinations through keybinder. Each binding's callback is kept alive
 * in bindings_ until this object is destroyed, and then every bound accelerator is released.
 */
#include "shell/platform/linux/keybinder_shortcuts.h"

#include <gdk/gdk.h>
#include <keybinder.h>

namespace velinto::platform {

KeybinderShortcuts::KeybinderShortcuts() { keybinder_init(); }

KeybinderShortcuts::~KeybinderShortcuts() {
  for (const auto& binding : bindings_) keybinder_unbind_all(binding->accelerator.c_str());
}

Result<void> KeybinderShortcuts::bind(const std::string& accelerator, std::function<void()> on_press) {
  // Global key grabs exist only on X11; other display servers need a portal.
  GdkDisplay* display = gdk_display_get_default();
  // The display is recognised by its GObject type name.
  if (display == nullptr || g_strcmp0(G_OBJECT_TYPE_NAME(display), "GdkX11Display") != 0) {
    return fail("bu masaüstünde genel kısayol kaydedilemiyor (X11 gerekli)");
  }
  // Heap-allocated so the pointer handed to keybinder stays fixed as the vector grows. It is kept
  // only once binding succeeded.
  auto binding = std::make_unique<Binding>(Binding{accelerator, std::move(on_press)});
  const bool bound = keybinder_bind(
      accelerator.c_str(),
      [](const char*, void* data) { static_cast<Binding*>(data)->on_press(); }, binding.get());
  if (!bound) return fail("tuşlar başka bir programda kayıtlı");
  bindings_.push_back(std::move(binding));
  return {};
}

}  // namespace velinto::platform
