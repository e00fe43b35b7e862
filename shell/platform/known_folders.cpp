/*
 * Fills KnownFolders from GLib's view of the user's XDG folders, leaving documents and home at
 * their defaults when GLib gives nothing usable.
 */
#include "shell/platform/known_folders.h"

#include <glib.h>

namespace velinto::platform {

KnownFolders known_folders() {
  KnownFolders folders;
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    folders.documents = std::filesystem::path(documents);
  }
  // A home that is not absolute is dropped rather than resolved against the working folder.
  if (const char* home = g_get_home_dir(); home != nullptr && home[0] == '/') {
    folders.home = std::filesystem::path(home);
  }
  folders.config_home = g_get_user_config_dir();
  return folders;
}

}  // namespace velinto::platform
