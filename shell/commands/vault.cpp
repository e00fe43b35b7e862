#include "shell/commands/vault.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <mutex>
#include <span>

#include "shell/atomic_write.h"
#include "shell/beneath.h"
#include "shell/commands/notes_folder.h"
#include "shell/commands/vault_cipher.h"
#include "shell/commands/vault_keys.h"
#include "shell/platform/machine_identity.h"
#include "shell/read_file.h"
#include "shell/state.h"
#include "shell/unique_fd.h"
#include "shell/url/utf8.h"

namespace velinto::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEntryNameLength = 32;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kEntryMode = 0600;

// Held while an entry file is replaced or deleted, so that renewing an entry as it is read
// never puts back a value that a write replaced or a delete removed meanwhile.
std::mutex entry_write_mutex;

// The common first steps: mode, folder, name; answers the entry file's name in the folder.
Result<std::string> entry_file_name(const Shell& shell, std::string_view ad) {
  if (!shell.local_mode) return fail(std::string(kServerModeText));
  if (!is_valid_entry_name(ad)) return fail("Geçersiz kayıt adı.");
  return std::string(ad) + ".bin";
}

bool is_utf8(const std::string& bytes) { return url::utf8_sanitize(bytes) == bytes; }

// Narrows a folder of ours that others may list back to its owner; 0 or an errno value.
int keep_folder_private(int folder) {
  struct stat info{};
  if (::fstat(folder, &info) != 0) return errno;
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) return 0;
  return ::fchmod(folder, kFolderMode) == 0 ? 0 : errno;
}

// The vault folder, made 0700 with its missing parents.
std::expected<UniqueFd, int> open_private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  if (ec) return std::unexpected(ec.value());
  if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return std::unexpected(errno);
  auto dir = open_folder(folder.c_str());
  if (!dir) return dir;
  if (int err = keep_folder_private(dir->get()); err != 0) return std::unexpected(err);
  return dir;
}

struct OpenedEntry {
  std::string text;
  bool current = false;  // sealed with the sealing key and bound to its name
};

// Tries every key, the name-bound form before the older unbound one.
std::optional<OpenedEntry> open_entry(const VaultKeys& keys, const std::string& who, std::string_view ad,
                                      const std::string& sealed) {
  const std::string bound = entry_binding(who, ad);
  for (std::size_t i = 0; i < keys.opening.size(); ++i) {
    if (auto text = vault_open(keys.opening[i], bound, sealed)) return OpenedEntry{std::move(*text), i == 0};
    if (auto text = vault_open(keys.opening[i], who, sealed)) return OpenedEntry{std::move(*text), false};
  }
  return std::nullopt;
}

std::optional<std::string> seal_entry(const VaultKeys& keys, const std::string& who, std::string_view ad,
                                      std::string_view text) {
  return vault_seal(keys.sealing, entry_binding(who, ad), text);
}

Result<void> write_entry(int folder, const std::string& name, const std::string& sealed) {
  return atomic_write_at(folder, name, std::as_bytes(std::span(sealed.data(), sealed.size())), kEntryMode);
}

// An entry sealed the older way, with a key leaving the vault, or open to others is
// written again in the current form, unless a write replaced it since it was read.
// Reading still answers when this fails.
void renew_entry(int folder, const std::string& name, const std::string& read, const VaultKeys& keys,
                 const std::string& who, std::string_view ad, const std::string& text) {
  auto sealed = seal_entry(keys, who, ad, text);
  if (!sealed) return;
  std::lock_guard lock(entry_write_mutex);
  auto now = read_regular_file_beneath(folder, name, kMaxVaultEntryBytes);
  if (!now || *now != read) return;
  if (auto written = write_entry(folder, name, *sealed); !written) {
    std::cerr << "[kabuk] kasa kaydı " << ad << " yenilenemedi: " << written.error() << std::endl;
  }
}

}  // namespace

std::string entry_binding(std::string_view who, std::string_view ad) {
  return std::string(who) + "/" + std::string(ad);
}

bool is_valid_entry_name(std::string_view ad) {
  return !ad.empty() && ad.size() <= kMaxEntryNameLength && std::ranges::all_of(ad, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

fs::path vault_folder(const Shell& shell) {
  if (!shell.outside.notes_folder) return shell.app_data_folder / "kasa";
  fs::path notes = *shell.outside.notes_folder;
  if (!notes.has_filename()) notes = notes.parent_path();  // "/x/notlar/" names "notlar"
  return notes.parent_path() / (notes.filename().string() + "-kasa");
}

Result<std::optional<std::string>> kasa_oku(const Shell& shell, std::string_view ad) {
  auto name = entry_file_name(shell, ad);
  if (!name) return fail(name.error());
  auto folder = open_folder(vault_folder(shell).c_str());
  struct stat info{};
  auto sealed = folder ? read_regular_file_beneath(folder->get(), *name, kMaxVaultEntryBytes, &info)
                       : std::unexpected(folder.error());
  if (!sealed) {
    switch (sealed.error()) {
      case ENOENT:
      case ENOTDIR:  // a file where the vault folder belongs: no entry either
        return std::optional<std::string>();
      case kNotRegularFile:
        return fail("Bağlantı bilgisi okunamadı: " + std::string(kNotRegularFileText));
      default:
        return fail("Bağlantı bilgisi okunamadı: " + os_error_text(sealed.error()));
    }
  }
  (void)keep_folder_private(folder->get());
  // Whatever keeps the entry from opening makes it count as missing.
  auto keys = vault_keys_for_reading(shell);
  auto who = platform::machine_user_binding();
  if (!keys || !who) return std::optional<std::string>();
  auto opened = open_entry(*keys, *who, ad, *sealed);
  if (!opened || !is_utf8(opened->text)) return std::optional<std::string>();
  if (!opened->current || (info.st_mode & 077) != 0) {
    renew_entry(folder->get(), *name, *sealed, *keys, *who, ad, opened->text);
  }
  return std::move(opened->text);
}

Result<void> kasa_yaz(const Shell& shell, std::string_view ad, std::string_view deger) {
  auto name = entry_file_name(shell, ad);
  if (!name) return fail(name.error());
  auto keys = vault_keys_for_writing(shell);
  auto who = platform::machine_user_binding();
  std::optional<std::string> sealed;
  if (keys && who) sealed = seal_entry(*keys, *who, ad, deger);
  if (!sealed) return fail("Bağlantı bilgisi şifrelenemedi.");
  auto folder = open_private_folder(vault_folder(shell));
  if (!folder) return fail("Bağlantı bilgisi kaydedilemedi: " + os_error_text(folder.error()));
  std::lock_guard lock(entry_write_mutex);
  if (auto written = write_entry(folder->get(), *name, *sealed); !written) {
    return fail("Bağlantı bilgisi kaydedilemedi: " + written.error());
  }
  return {};
}

Result<void> kasa_sil(const Shell& shell, std::string_view ad) {
  auto name = entry_file_name(shell, ad);
  if (!name) return fail(name.error());
  const fs::path file = vault_folder(shell) / *name;
  std::lock_guard lock(entry_write_mutex);
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
    return fail("Bağlantı bilgisi silinemedi: " + os_error_text(errno));
  }
  return {};
}

}  // namespace velinto::commands
