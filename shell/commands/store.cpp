#include "shell/commands/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "shell/atomic_write.h"
#include "shell/commands/notes_folder.h"
#include "shell/environment.h"
#include "shell/random_id.h"
#include "shell/read_file.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNewDeviceIdLength = 10;

std::uint64_t millis_since_epoch(const timespec& time) {
  if (time.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(time.tv_sec) * 1000 + static_cast<std::uint64_t>(time.tv_nsec) / 1'000'000;
}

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

// Lists one folder into `out`; sizes and times come from one fstatat per entry on the
// folder's descriptor, so no file is opened.
void list_folder(const fs::path& folder, const std::string& dizin, bool derin, std::vector<StoreEntry>& out) {
  int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return;
  }
  const bool descend = derin && segment_count(dizin) < 2;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!is_valid_segment(name) || name.ends_with(".tmp")) continue;  // also skips "." and ".."
    struct stat info{};
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    std::string path = dizin.empty() ? std::string(name) : dizin + "/" + std::string(name);
    if (S_ISLNK(info.st_mode)) continue;
    if (S_ISDIR(info.st_mode)) {
      if (descend) list_folder(folder / name, path, true, out);
      continue;
    }
    out.push_back({std::move(path), static_cast<std::uint64_t>(info.st_size), millis_since_epoch(info.st_mtim)});
  }
  ::closedir(dir);
}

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
  if (shell.outside.device_id) {
    device = *shell.outside.device_id;
  } else {
    // The lock is held from the check to the save, so overlapping first calls agree on one id.
    auto saved = shell.settings.update([&](Settings& settings) {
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
  return StoreInfo{display_text(*folder), std::move(device), same_folder(*folder, shell.default_notes_folder)};
}

Result<std::vector<StoreEntry>> depo_listele(const Shell& shell, std::string_view dizin, bool derin) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (!dizin.empty() && !is_valid_notes_path(dizin)) return fail(invalid_path_text(dizin));
  std::vector<StoreEntry> entries;
  list_folder(join_notes_path(*folder, dizin), std::string(dizin), derin, entries);
  return entries;
}

Result<std::string> depo_oku(const Shell& shell, std::string_view yol) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (!is_valid_notes_path(yol)) return fail(invalid_path_text(yol));
  auto bytes = read_file(join_notes_path(*folder, yol));
  if (!bytes) {
    // A folder on the way that is a file means the file does not exist either.
    if (bytes.error() == ENOENT || bytes.error() == ENOTDIR) return fail("yok");
    return fail("Dosya okunamadı: " + os_error_text(bytes.error()));
  }
  return std::move(*bytes);
}

Result<StoreEntry> depo_yaz(const Shell& shell, const std::vector<std::uint8_t>* raw_body,
                            std::optional<std::string_view> yol) {
  if (raw_body == nullptr) return fail("İçerik ham bayt olarak gönderilmeli.");
  if (!yol || !visible_ascii_or_tab(*yol)) return fail("Yol belirtilmedi.");
  // A top folder alone names a folder, never a file to write.
  if (is_top_folder(*yol)) return fail(invalid_path_text(*yol));
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (!is_valid_notes_path(*yol)) return fail(invalid_path_text(*yol));

  const fs::path target = join_notes_path(*folder, *yol);
  if (auto written = atomic_write(target, std::as_bytes(std::span(*raw_body))); !written) {
    return fail("Dosya yazılamadı: " + written.error());
  }
  struct stat info{};
  if (::stat(target.c_str(), &info) != 0) return fail("Dosya yazılamadı: " + os_error_text(errno));
  return StoreEntry{std::string(*yol), static_cast<std::uint64_t>(info.st_size), millis_since_epoch(info.st_mtim)};
}

Result<void> depo_sil(const Shell& shell, std::string_view yol) {
  auto folder = resolve_notes_folder(shell);
  if (!folder) return fail(folder.error());
  if (!is_valid_notes_path(yol) || yol.find('/') == std::string_view::npos) return fail(invalid_path_text(yol));

  const fs::path target = join_notes_path(*folder, yol);
  struct stat info{};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return fail("Silinemedi: " + os_error_text(errno));
  }
  std::error_code ec;
  if (S_ISDIR(info.st_mode)) {
    fs::remove_all(target, ec);  // removes links inside, never what they point to
  } else if (::unlink(target.c_str()) != 0) {
    ec = std::error_code(errno, std::generic_category());
  }
  if (ec) return fail("Silinemedi: " + os_error_text(ec.value()));
  return {};
}

}  // namespace velinto::commands
