/*
 * Builds the shell's state record at start-up from the brand record, the settings file, the
 * environment and the user's folders, and in local mode moves the settings, vault and notes folder
 * of the earlier identifier and folder name over. build_shell parses the brand first, migrates the
 * settings before reading them so a copied file is read in the same start, then picks the base
 * folder and derives the default notes folder, which the notes migration may swap for the earlier
 * folder. The remaining functions format the log and failure text and read the command-line flags.
 */
#include "shell/startup.h"

#include <system_error>

#include "shell/server_address.h"

namespace velinto {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSettingsFileName = "ayarlar.json";
constexpr std::string_view kEarlierIdentifier = "com.kavrakone.yerel";
constexpr std::string_view kEarlierNotesFolder = "Kavrak One";
constexpr std::string_view kNotesMarkerFile = "kavrak.json";
constexpr std::string_view kVaultFolder = "kasa";

// Settings and vault of the earlier identifier move over when this identifier has no
// settings yet. Best effort: any failure leaves the user with fresh settings.
void migrate_earlier_settings(const fs::path& config_home, const fs::path& app_data,
                              const fs::path& settings_file) {
  std::error_code ec;
  // An error while checking counts like an existing file, so a settings file that cannot be
  // checked is never overwritten by a copy.
  if (fs::exists(settings_file, ec) || ec) return;
  fs::path earlier = config_home / kEarlierIdentifier;
  // On an error exists answers false, so nothing is copied.
  if (!fs::exists(earlier / kSettingsFileName, ec)) return;
  fs::create_directories(app_data, ec);
  if (ec) return;
  fs::copy_file(earlier / kSettingsFileName, settings_file, ec);
  // skip_existing leaves vault entries already in the new folder as they are; errors of either
  // copy are dropped, and the function ends either way.
  fs::copy(earlier / kVaultFolder, app_data / kVaultFolder,
           fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
}

// The notes folder of the earlier name is renamed when it holds notes and the new one
// does not exist yet. When the rename fails the old folder stays in use.
fs::path migrate_earlier_notes_folder(const fs::path& base, const fs::path& default_folder) {
  std::error_code ec;
  // An existing new folder wins even when the earlier one holds notes.
  if (fs::exists(default_folder, ec)) return default_folder;
  fs::path earlier = base / kEarlierNotesFolder;
  // The marker file is what makes the earlier folder a notes folder; without it the folder is left
  // alone.
  if (!fs::is_regular_file(earlier / kNotesMarkerFile, ec)) return default_folder;
  fs::rename(earlier, default_folder, ec);
  // On a failed rename the earlier path is returned, so the notes are still found where they are.
  return ec ? earlier : default_folder;
}

}  // namespace

Result<std::unique_ptr<Shell>> build_shell(const StartupInputs& inputs) {
  auto brand = parse_brand_record(inputs.brand_json);
  if (!brand) return fail(brand.error());

  const fs::path app_data = inputs.folders.config_home / inputs.build.identifier;
  const fs::path settings_file = app_data / kSettingsFileName;
  const bool local_mode = inputs.build.local_mode();

  // Migration runs before read_settings_file so the copied settings take effect in this start.
  if (local_mode) migrate_earlier_settings(inputs.folders.config_home, app_data, settings_file);

  Settings settings = read_settings_file(settings_file);
  if (settings.server) {
    auto stored = normalize_server_address(*settings.server);
    if (!stored || url::same_origin(*stored, brand->desktop_server)) {
      settings.server.reset();
    } else {
      settings.server = stored->origin();
    }
  }

  OutsideConfig outside = read_outside_config(inputs.getenv);

  std::optional<fs::path> base = inputs.folders.documents;
  // Documents first, then the profile folder; with neither, start-up fails.
  if (!base) base = inputs.folders.home;
  if (!base) return fail("ne Belgeler ne de kullanıcı klasörü bulunabildi");

  auto shell = std::make_unique<Shell>(settings_file, std::move(settings));
  // The build's product name is used only in local mode and only when non-empty.
  shell->app_name = local_mode && !inputs.build.product_name.empty() ? inputs.build.product_name
                                                                     : brand->name;
  shell->default_server = std::move(brand->desktop_server);
  shell->default_notes_folder = *base / brand->name;
  // With an outside notes folder the earlier folder is never renamed, since notes_folder then
  // answers the outside folder.
  if (local_mode && !outside.notes_folder) {
    shell->default_notes_folder = migrate_earlier_notes_folder(*base, shell->default_notes_folder);
  }
  shell->app_data_folder = app_data;
  shell->outside = std::move(outside);
  shell->local_mode = local_mode;
  return shell;
}

std::string notes_folder_log_line(const Shell& shell) {
  auto folder = shell.notes_folder();
  // Outside local mode notes_folder is empty and the line ends after the colon.
  return "[kabuk] sunucusuz kip; notlar klasörü: " + (folder ? folder->string() : std::string());
}

std::string startup_failure_text(std::string_view cause) {
  return "uygulama başlatılamadı: " + std::string(cause);
}

LaunchArguments parse_launch_arguments(int argc, const char* const* argv) {
  LaunchArguments args;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Each flag matches only the whole, case-sensitive argument; argv[0] is skipped, and unknown
    // or repeated arguments change nothing, e.g. --QUIT or --quick-note=1 set no flag.
    if (arg == "--minimized") args.minimized = true;
    if (arg == "--quit") args.quit = true;
    if (arg == "--quick-note") args.quick_note = true;
    if (arg == "--automation") args.automation = true;
  }
  return args;
}

}  // namespace velinto
