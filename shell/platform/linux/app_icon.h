// The application's icon for the window and the tray.
#pragma once

#include <filesystem>
#include <string>

#include "shell/assets/asset_server.h"

namespace velinto::platform {

// Either a name in the icon theme or an image file.
struct AppIcon {
  std::string name;             // set when the installed icon theme has the icon
  std::filesystem::path file;   // otherwise: the image written into the fallback folder

  // What the tray takes: the theme's name, or the file's absolute path.
  std::string name_or_path() const { return name.empty() ? file.string() : name; }
};

// The icon named `app_id` in the installed icon theme (an installed package puts it into
// hicolor). A program started from its build tree has none there: then the page's favicon
// is written into `fallback_folder` and named by its path. Main thread, after GTK is
// initialised.
[[nodiscard]] AppIcon find_app_icon(const std::string& app_id, const assets::AssetServer& assets,
                                    const std::filesystem::path& fallback_folder);

}  // namespace velinto::platform
