#include "shell/commands/folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <glib.h>

#include <system_error>

#include "shell/commands/notes_folder.h"
#include "shell/platform/file_dialogs.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOutsideFolderText =
    "Notlar klasörü bu açılışta dışarıdan verildi; buradan değiştirilemez.";
constexpr std::string_view kDialogTitle = "Notların duracağı klasörü seç";

Result<fs::path> changeable_notes_folder(const Shell& shell) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (shell.outside.notes_folder) return fail(std::string(kOutsideFolderText));
  return folder;
}

bool holds_notes(const fs::path& folder) {
  std::error_code ec;
  return fs::exists(folder / kFolderMarker, ec);
}

// "No entry at all": a folder that cannot be listed is not taken for an empty one.
bool is_empty_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  return !ec && it == fs::directory_iterator();
}

bool same_name_ignoring_ascii_case(const fs::path& folder, const fs::path& name) {
  return g_ascii_strcasecmp(folder.filename().c_str(), name.c_str()) == 0;
}

// Copies folder `from` into `to` recursively; the first failure stops the copy. Real
// folders recurse; anything else (files, links) is copied as a file, replacing one of
// the same name. A source that cannot be listed is skipped.
Result<void> copy_folder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::directory_iterator it(from, ec);
  if (ec) return {};
  fs::create_directories(to, ec);
  if (ec) return fail(os_error_text(ec.value()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path source = it->path();
    const fs::path target = to / source.filename();
    bool real_folder = it->is_directory(ec) && !it->is_symlink(ec);
    if (real_folder) {
      std::error_code inner;
      fs::directory_iterator probe(source, inner);
      if (inner) return fail(os_error_text(inner.value()));
      if (auto copied = copy_folder(source, target); !copied) return copied;
      continue;
    }
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(os_error_text(ec.value()));
  }
  if (ec) return fail(os_error_text(ec.value()));
  return {};
}

Result<void> copy_notes(const fs::path& from, const fs::path& to) {
  for (std::string_view top : kTopFolders) {
    if (auto copied = copy_folder(from / top, to / top); !copied) return copied;
  }
  for (std::string_view file : {std::string_view("BENIOKU.txt"), std::string_view("kavrak.json")}) {
    std::error_code ec;
    if (!fs::exists(from / file, ec)) continue;
    fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(os_error_text(ec.value()));
  }
  return {};
}

}  // namespace

Result<std::optional<FolderProposal>> depo_klasor_sec(Shell& shell) {
  auto current = changeable_notes_folder(shell);
  if (!current) return fail(current.error());
  if (shell.dialogs == nullptr) return fail("Klasör seçme penceresi açılamadı.");

  std::optional<fs::path> start;
  if (current->has_parent_path() && current->parent_path() != *current) start = current->parent_path();
  auto picked = shell.dialogs->choose_folder(std::string(kDialogTitle), start);
  if (!picked) return std::optional<FolderProposal>();

  const fs::path default_name = shell.default_notes_folder.filename();
  fs::path target = *picked;
  if (!same_name_ignoring_ascii_case(*picked, default_name) && !holds_notes(*picked) && !is_empty_folder(*picked)) {
    // A folder holding other things is never filled directly: the notes get their own.
    target = *picked / default_name;
  }
  return std::optional(FolderProposal{display_text(target), holds_notes(target), same_folder(target, *current)});
}

Result<StoreInfo> depo_klasor_degistir(Shell& shell, std::string_view klasor) {
  auto current = changeable_notes_folder(shell);
  if (!current) return fail(current.error());
  const fs::path target(std::string(trim_ascii(klasor)));
  if (!target.is_absolute()) return fail("Klasörün tam yolu gerekli.");

  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail("Klasör açılamadı: " + os_error_text(ec.value()));

  if (!same_folder(target, *current)) {
    if (!holds_notes(target)) {
      if (auto copied = copy_notes(*current, target); !copied) {
        return fail("Notlar yeni klasöre kopyalanamadı: " + copied.error());
      }
    }
    std::optional<std::string> notes_dir;
    if (!same_folder(target, shell.default_notes_folder)) notes_dir = target.string();
    auto saved = shell.settings.update([&](Settings& settings) {
      settings.notes_dir = notes_dir;
      return true;
    });
    if (!saved) return fail(saved.error());
  }
  return depo_bilgi(shell);
}

Result<void> depo_klasoru_ac(Shell& shell) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) return fail("Klasör açılamadı: " + os_error_text(ec.value()));
  if (shell.dialogs == nullptr) return fail("Klasör açılamadı: dosya yöneticisine ulaşılamadı");
  if (auto opened = shell.dialogs->open_folder(*folder); !opened) return fail("Klasör açılamadı: " + opened.error());
  return {};
}

}  // namespace velinto::commands
