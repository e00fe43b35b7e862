// Quitting: the page writes what it still holds, then the window closes.
#pragma once

#include <chrono>
#include <string_view>

namespace velinto {
struct Shell;
}

namespace velinto::tray {

// Asks the page to flush and then call `kapanmaya_hazir`; a page without the hook calls
// the command straight away.
inline constexpr std::string_view kCloseScript =
    "window.__kavrakKapat ? window.__kavrakKapat() : window.__kavrakInvoke('kapanmaya_hazir')";

inline constexpr std::string_view kQuickNoteScript =
    "window.dispatchEvent(new CustomEvent('kavrak:quick-note'))";

// How long a quit waits for the page before closing the window anyway.
inline constexpr std::chrono::milliseconds kQuitWatchdog{2500};

// The quit request (main thread): sets the quitting flag; without a main window the
// program ends at once with 0; in local mode the page is asked to flush and the window
// closes when it answers or when the watchdog fires; in server mode it closes at once.
void quit_request(Shell& shell);

// The page is done flushing: close the main window when a quit is pending (local mode).
// Otherwise nothing happens.
void kapanmaya_hazir(Shell& shell);

// Shows the main window, then asks the page for a quick note.
void quick_note(Shell& shell);

}  // namespace velinto::tray
