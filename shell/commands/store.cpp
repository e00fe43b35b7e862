/*
 * Handles the notes-store commands on the resolved notes folder: info with a device id, listing,
 * reading, writing and deleting files. Each command resolves the folder and checks the relative
 * path before touching the disk. It then opens the folder and works relative to that descriptor
 * through the beneath helpers, so names below the folder are opened without following links.
 * Failures come back as Result texts, some mapped from the errno value.
 */
#include "shell/commands/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "shell/atomic_write.h"
#include "shell/beneath.h"
#include "shell/commands/notes_folder.h"
#include "shell/environment.h"
#include "shell/random_id.h"
#include "shell/read_file.h"
#include "shell/state.h"
#include "shell/unique_fd.h"

namespace velinto::commands {

namespace {

namespace fs = std::filesystem;

// Length of a device id made when settings hold no valid one.
constexpr std::size_t kNewDeviceIdLength = 10;

std::uint64_t millis_since_epoch(const timespec& time) {
  // Times before the epoch give 0 instead of wrapping in the unsigned result; tv_sec 2 with
  // tv_nsec 500000000 gives 2500.
  if (time.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(time.tv_sec) * 1000 + static_cast<std::uint64_t>(time.tv_nsec) / 1'000'000;
}

// Counts non-empty slash-separated names: "a//b/" gives 2 (start 0 finds "a", 2 finds nothing, 3
// finds "b", 5 finds nothing), and "" gives 0.
std::size_t segment_count(std::string_view path) {
  if (path.empty()) return 0;
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) ++count;
    start = slash + 1;
  }
  return count;
}

// Lists one open folder into `out`; sizes and times come from one fstatat per regular
// file on the folder's descriptor, so no file is opened. Sub-folders are opened without
// following links.
void list_folder(UniqueFd folder, const std::string& dizin, bool derin, std::vector<StoreEntry>& out) {
  // The descriptor number is kept because fdopendir takes the descriptor over on success; on
  // failure it stays the caller's and is closed by hand.
  const int dir_fd = folder.get();
  DIR* dir = ::fdopendir(folder.release());
  if (dir == nullptr) {
    ::close(dir_fd);
    return;
  }
  // Only folders whose path has under two names list their sub-folders. From the root, "a" and
  // "a/b" are listed, but folders inside "a/b" are not, so entries reach at most three names deep.
  const bool descend = derin && segment_count(dizin) < 2;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // Names ending ".tmp" are never listed.
    if (!is_valid_segment(name) || name.ends_with(".tmp")) continue;  // also skips "." and ".."
    const unsigned char type = entry->d_type;
    // Links and special files are dropped by their reported type; an unknown type falls through to
    // fstatat below.
    if (type == DT_LNK || type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK) continue;
    // A folder that is not descended into gives no entry of its own.
    if (type == DT_DIR && !descend) continue;
    std::string path = dizin.empty() ? std::string(name) : dizin + "/" + std::string(name);
    if (type == DT_DIR) {
      int sub = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) list_folder(UniqueFd(sub), path, true, out);
      continue;
    }
    struct stat info{};
    // AT_SYMLINK_NOFOLLOW makes a link of unreported type show as a link, so the S_ISREG check
    // drops it.
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode) && descend) {  // a file system that gives no type
      int sub = ::openat(dir_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) list_folder(UniqueFd(sub), path, true, out);
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    // The path is relative to the notes folder.
    out.push_back({std::move(path), static_cast<std::uint64_t>(info.st_size), millis_since_epoch(info.st_mtim)});
  }
  ::closedir(dir);
}

// The folder part of a checked path ("" for a root file) and its last name.
std::pair<std::string_view, std::string> split_parent(std::string_view path) {
  // "a/b/c.md" gives {"a/b", "c.md"}, and "c.md" gives {"", "c.md"}.
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), std::string(path)};
  return {path.substr(0, slash), std::string(path.substr(slash + 1))};
}

// Opens `relative` beneath the notes folder, or the folder itself when it is empty.
std::expected<UniqueFd, int> open_in_notes(const fs::path& folder, std::string_view relative, int flags) {
  auto root = open_folder(folder.c_str());
  // An empty relative path hands back the root descriptor itself, and a failed root open passes
  // its error through.
  if (!root || relative.empty()) return root;
  return open_beneath(root->get(), relative, flags);
}

// Integer division, so the limit is shown in whole MiB.
std::string too_large_text() {
  return "Dosya okunamadı: dosya " + std::to_string(kMaxNotesFileBytes / (1024 * 1024)) +
         " MiB sınırından büyük.";
}

// What the read would refuse is never written: the page could not open it again.
std::string write_too_large_text() {
  return "Dosya yazılamadı: dosya " + std::to_string(kMaxNotesFileBytes / (1024 * 1024)) +
         " MiB sınırından büyük.";
}

// Size and change time of the file as it sits after the write.
struct WrittenFile {
  std::uint64_t boyut = 0;
  std::uint64_t degisim = 0;
};

// Creates the notes folder (its own path may hold links: the user chose it) and the
// folders of `yol` beneath it (which may not), then replaces the file.
Result<WrittenFile> write_in_notes(const fs::path& folder, std::string_view yol, std::span<const std::byte> bytes) {
  std::error_code ec;
  // create_directories follows links in the user's own folder path; the folders inside it are made
  // beneath its descriptor instead.
  fs::create_directories(folder, ec);
  if (ec) return fail(os_error_text(ec.value()));
  auto root = open_folder(folder.c_str());
  if (!root) return fail(os_error_text(root.error()));
  auto [parent, name] = split_parent(yol);
  auto dir = make_folders_beneath(root->get(), parent);
  if (!dir) return fail(os_error_text(dir.error()));
  if (auto written = atomic_write_at(dir->get(), name, bytes); !written) return fail(written.error());
  struct stat info{};
  // Stats the name in the same folder descriptor the write used, so the reported size and time are
  // those of the file just replaced.
  if (::fstatat(dir->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(os_error_text(errno));
  return WrittenFile{static_cast<std::uint64_t>(info.st_size), millis_since_epoch(info.st_mtim)};
}

// Only tab and bytes 32 to 126 pass; anything else, including any non-ASCII byte, is refused as a
// missing path.
bool visible_ascii_or_tab(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

}  // namespace

Result<StoreInfo> depo_bilgi(Shell& shell) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) {
    return fail("Notlar klasörü açılamadı (" + display_text(*folder) + "): " + os_error_text(ec.value()));
  }

  std::string device;
  // A device id from the outside configuration wins and is never saved to settings.
  if (shell.outside.device_id) {
    device = *shell.outside.device_id;
  } else {
    // The lock is held from the check to the save, so overlapping first calls agree on one id.
    auto saved = shell.settings.update([&](Settings& settings) {
      // The update callback returns true only when it changed the settings: false keeps a valid
      // saved id, and true stores a fresh one.
      if (settings.device_id && is_valid_device_id(*settings.device_id)) {
        device = *settings.device_id;
        return false;
      }
      device = random_base36(kNewDeviceIdLength);
      settings.device_id = device;
      return true;
    });
    if (!saved) return fail(saved.error());
  }
  // The last field tells whether the resolved folder is the default notes folder.
  return StoreInfo{display_text(*folder), std::move(device), same_folder(*folder, shell.default_notes_folder)};
}

Result<std::vector<StoreEntry>> depo_listele(const Shell& shell, std::string_view dizin, bool derin) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  // An empty dizin means the notes folder itself and skips the path check.
  if (!dizin.empty() && !is_valid_notes_path(dizin)) return fail(invalid_path_text(dizin));
  std::vector<StoreEntry> entries;
  auto dir = open_in_notes(*folder, dizin, O_RDONLY | O_DIRECTORY);
  // A folder that cannot be opened lists as empty rather than failing.
  if (dir) list_folder(std::move(*dir), std::string(dizin), derin, entries);
  return entries;
}

Result<std::string> depo_oku(const Shell& shell, std::string_view yol) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (!is_valid_notes_path(yol)) return fail(invalid_path_text(yol));
  auto root = open_folder(folder->c_str());
  // A failed root open flows into the same errno mapping as a failed read.
  std::expected<std::string, int> bytes =
      root ? read_regular_file_beneath(root->get(), yol) : std::unexpected(root.error());
  if (bytes) return std::move(*bytes);
  // A missing file gives the short "yok" text, the non-regular and too-large cases give their own
  // texts, and any other errno is spelled out.
  switch (bytes.error()) {
    case ENOENT:
    case ENOTDIR:  // a file where a folder of the path belongs: no such file either
      return fail("yok");
    case kNotRegularFile:
      return fail("Dosya okunamadı: " + std::string(kNotRegularFileText));
    case EFBIG:
      return fail(too_large_text());
    default:
      return fail("Dosya okunamadı: " + os_error_text(bytes.error()));
  }
}

Result<StoreEntry> depo_yaz(const Shell& shell, const std::vector<std::uint8_t>* raw_body,
                            std::optional<std::string_view> yol) {
  // The body, path text and top-folder checks come before resolving the notes folder, so they fail
  // the same way whatever the folder.
  if (raw_body == nullptr) return fail("İçerik ham bayt olarak gönderilmeli.");
  if (!yol || !visible_ascii_or_tab(*yol)) return fail("Yol belirtilmedi.");
  // A top folder alone names a folder, never a file to write.
  if (is_top_folder(*yol)) return fail(invalid_path_text(*yol));
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (!is_valid_notes_path(*yol)) return fail(invalid_path_text(*yol));
  // The size limit is checked before any folder is created, so an oversized write leaves nothing
  // behind.
  if (raw_body->size() > kMaxNotesFileBytes) return fail(write_too_large_text());

  auto written = write_in_notes(*folder, *yol, std::as_bytes(std::span(*raw_body)));
  if (!written) return fail("Dosya yazılamadı: " + written.error());
  return StoreEntry{std::string(*yol), written->boyut, written->degisim};
}

Result<void> depo_sil(const Shell& shell, std::string_view yol) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  // A path with no slash is refused, so a single name such as "a" can never be deleted while "a/b"
  // can.
  if (!is_valid_notes_path(yol) || yol.find('/') == std::string_view::npos) return fail(invalid_path_text(yol));

  auto [parent, name] = split_parent(yol);
  auto dir = open_in_notes(*folder, parent, O_RDONLY | O_DIRECTORY);
  // remove_tree_at gives an errno-style value, 0 on success; a failed parent open supplies its
  // error instead.
  int err = dir ? remove_tree_at(dir->get(), name.c_str()) : dir.error();
  // Something already gone, or a parent that is a file, counts as deleted.
  if (err == 0 || err == ENOENT || err == ENOTDIR) return {};
  return fail("Silinemedi: " + os_error_text(err));
}

}  // namespace velinto::commands
