// The shell's state record, shared by every command and handler for the life of the process.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/environment.h"
#include "shell/settings.h"
#include "shell/signin_slots.h"
#include "shell/url/url.h"

namespace velinto {

namespace platform {
class Desktop;
class FileDialogs;
class LinkOpener;
class SecretStore;
}

// Threads: the fixed fields are written once during start-up and then only read, from
// any thread. `settings` is reached only through its lock (SettingsStore). `quitting`
// is atomic. `signin` guards each of its two slots with its own lock. `desktop` belongs
// to the main thread.
struct Shell {
  std::string app_name;
  url::Url default_server;                  // the brand record's desktopServer, normalised
  std::filesystem::path default_notes_folder;
  std::filesystem::path app_data_folder;    // settings, window state, webview data, vault
  OutsideConfig outside;                    // KAVRAK_SERVER / KAVRAK_KLASOR / KAVRAK_CIHAZ
  bool local_mode = true;
  SettingsStore settings;
  std::atomic<bool> quitting{false};        // set once by the quit request, never cleared
  SigninSlots signin;                       // the pending sign-in flow and the awaited one

  // The window and event loop; null until the window exists, and in tests without one.
  platform::Desktop* desktop = nullptr;     // main thread only
  // Folder and save dialogs, folder opening; callable from any thread. Null without a window.
  platform::FileDialogs* dialogs = nullptr;
  // Opens addresses in the default browser; callable from any thread. Null without a window.
  platform::LinkOpener* links = nullptr;
  // The desktop's keyring, where the vault keeps its key; callable from any thread. Null in
  // tests without one; the vault then keeps its key in a file.
  platform::SecretStore* secrets = nullptr;

  Shell(std::filesystem::path settings_file, Settings initial)
      : settings(std::move(settings_file), std::move(initial)) {}

  // The notes folder in force: the outside folder, else `notesDir` when absolute, else
  // the default folder. Server mode has none. Reads the settings under their lock.
  [[nodiscard]] std::optional<std::filesystem::path> notes_folder() const;

  // The application address: the app origin in local mode; in server mode the outside
  // address, else a valid stored `server`, else the default desktop server.
  [[nodiscard]] std::string application_address() const;
};

}  // namespace velinto
