// Handing work to the GTK main thread from any thread.
#pragma once

#include <glib.h>

#include <functional>

namespace velinto::platform {

// Runs `task` on the main loop's thread: at once when called there, else at the next
// turn of the loop. GTK and WebKit objects may be touched only there.
inline void run_on_main_thread(std::function<void()> task) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace velinto::platform
