/*
 * Lets the user pick a new notes folder, switch to it, and open the folder in the file manager.
 * Picking and switching both go through changeable_notes_folder: resolution errors such as server
 * mode fail first, and a folder given from outside cannot be changed. depo_klasor_sec only
 * proposes a target: the picked folder, or a subfolder with the default folder's name when the
 * picked one holds unrelated files. depo_klasor_degistir validates the path, creates it, copies
 * the notes unless the target already holds the marker file, and saves the setting last.
 * nested_folders keeps either flow from targeting a folder inside the current one, or one that
 * contains it.
 */
#include "shell/commands/folder.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <system_error>

#include "shell/commands/copy_notes.h"
#include "shell/commands/notes_folder.h"
#include "shell/platform/file_dialogs.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOutsideFolderText =
    "Notlar klasörü bu açılışta dışarıdan verildi; buradan değiştirilemez.";
constexpr std::string_view kNestedFolderText =
    "Notlar klasörü kendi içindeki bir klasöre ya da onu içeren bir klasöre taşınamaz; başka bir klasör seç.";
constexpr std::string_view kDialogTitle = "Notların duracağı klasörü seç";

// Resolving comes first, so server mode reports its own text rather than the outside-folder text.
Result<fs::path> changeable_notes_folder(const Shell& shell) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (shell.outside.notes_folder) return fail(std::string(kOutsideFolderText));
  return folder;
}

bool holds_notes(const fs::path& folder) {
  std::error_code ec;
  // Only the marker file counts as notes; an error while checking counts as no notes.
  return fs::exists(folder / kFolderMarker, ec);
}

// "No entry at all": a folder that cannot be listed is not taken for an empty one.
bool is_empty_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that is missing or cannot be read sets ec and answers false, so it gets the subfolder
  // treatment.
  return !ec && it == fs::directory_iterator();
}

bool same_name_ignoring_ascii_case(const fs::path& folder, const fs::path& name) {
  // Compares ASCII letters without case, so "VELINTO" matches "Velinto"; other characters must
  // match exactly.
  return g_ascii_strcasecmp(folder.filename().c_str(), name.c_str()) == 0;
}

// Whether one folder lies inside the other (not whether they are the same). Compared
// in canonical form as far as the folders exist, so links and ".." cannot hide it.
bool nested_folders(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  // weakly_canonical resolves links and ".." for the part of the path that exists. If it fails,
  // the raw path is compared instead.
  const fs::path ca = fs::weakly_canonical(a, ea).lexically_normal();
  const fs::path cb = fs::weakly_canonical(b, eb).lexically_normal();
  const fs::path& x = ea ? a : ca;
  const fs::path& y = eb ? b : cb;
  auto inside = [](const fs::path& inner, const fs::path& outer) {
    // Walks both paths component by component until they first differ.
    auto [outer_end, inner_at] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // A trailing separator leaves an empty last component; it does not make a folder deeper.
    bool outer_done = outer_end == outer.end() || (std::next(outer_end) == outer.end() && outer_end->empty());
    // Equal paths leave inner at its end, so a folder is never nested in itself.
    bool inner_deeper = inner_at != inner.end() && !(std::next(inner_at) == inner.end() && inner_at->empty());
    return outer_done && inner_deeper;
  };
  // Checked in both directions: a target inside the current folder, or one that contains it.
  return inside(x, y) || inside(y, x);
}

}  // namespace

Result<std::optional<FolderProposal>> depo_klasor_sec(Shell& shell) {
  auto current = changeable_notes_folder(shell);
  if (!current) return fail(current.error());
  if (shell.dialogs == nullptr) return fail("Klasör seçme penceresi açılamadı.");

  std::optional<fs::path> start;
  // The dialog opens in the current folder's parent, except at the root, whose parent is itself.
  if (current->has_parent_path() && current->parent_path() != *current) start = current->parent_path();
  auto picked = shell.dialogs->choose_folder(std::string(kDialogTitle), start);
  if (!picked) return std::optional<FolderProposal>();

  const fs::path default_name = shell.default_notes_folder.filename();
  fs::path target = *picked;
  // The picked folder is kept when its name matches the default name, when it holds notes, or when
  // it is empty and readable.
  if (!same_name_ignoring_ascii_case(*picked, default_name) && !holds_notes(*picked) && !is_empty_folder(*picked)) {
    // A folder holding other things is never filled directly: the notes get their own.
    target = *picked / default_name;
  }
  // Checked on the final target: picking "resimler" inside the notes folder proposes
  // "resimler/Velinto", which lies inside.
  if (nested_folders(target, *current)) return fail(std::string(kNestedFolderText));
  return std::optional(FolderProposal{display_text(target), holds_notes(target), same_folder(target, *current)});
}

Result<StoreInfo> depo_klasor_degistir(Shell& shell, std::string_view klasor) {
  auto current = changeable_notes_folder(shell);
  if (!current) return fail(current.error());
  // The path is trimmed of ASCII white space first; a relative path is refused before anything is
  // created.
  const fs::path target(std::string(trim_ascii(klasor)));
  if (!target.is_absolute()) return fail("Klasörün tam yolu gerekli.");
  // Copying a folder into itself never ends: it fills the disk inside the live folder.
  if (nested_folders(target, *current)) return fail(std::string(kNestedFolderText));

  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail("Klasör açılamadı: " + os_error_text(ec.value()));

  // Switching to the folder already in use copies nothing and changes no setting.
  if (!same_folder(target, *current)) {
    if (!holds_notes(target)) {
      // A target that already holds notes keeps them untouched; its notes win.
      if (auto copied = copy_notes(*current, target); !copied) {
        return fail("Notlar yeni klasöre kopyalanamadı: " + copied.error());
      }
    }
    std::optional<std::string> notes_dir;
    // The default folder is stored as no setting at all, so notes_dir is cleared.
    if (!same_folder(target, shell.default_notes_folder)) notes_dir = target.string();
    // The setting is saved only after the copy has succeeded, so any failure above leaves the
    // folder in use as it was.
    auto saved = shell.settings.update([&](Settings& settings) {
      settings.notes_dir = notes_dir;
      return true;
    });
    if (!saved) return fail(saved.error());
  }
  return depo_bilgi(shell);
}

Result<void> depo_klasoru_ac(Shell& shell) {
  // Unlike picking and switching, this checks no outside folder, so an outside-given folder can
  // still be opened.
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  std::error_code ec;
  // Created first, so the file manager always has a folder to show.
  fs::create_directories(*folder, ec);
  if (ec) return fail("Klasör açılamadı: " + os_error_text(ec.value()));
  if (shell.dialogs == nullptr) return fail("Klasör açılamadı: dosya yöneticisine ulaşılamadı");
  if (auto opened = shell.dialogs->open_folder(*folder); !opened) return fail("Klasör açılamadı: " + opened.error());
  return {};
}

}  // namespace velinto::commands
