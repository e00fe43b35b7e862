#include "shell/platform/linux/app_icon.h"

#include <gtk/gtk.h>

#include <span>

#include "shell/atomic_write.h"

namespace velinto::platform {

AppIcon find_app_icon(const std::string& app_id, const assets::AssetServer& assets,
                      const std::filesystem::path& fallback_folder) {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), app_id.c_str())) return AppIcon{.name = app_id};
  // The tray host reads the image from disk, so it has to be a file.
  const auto file = fallback_folder / "velinto.svg";
  assets::Response icon = assets.respond("/favicon.svg");
  (void)atomic_write(file, std::as_bytes(std::span(icon.body)));
  return AppIcon{.file = file};
}

}  // namespace velinto::platform
