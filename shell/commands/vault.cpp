#include "shell/commands/vault.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "shell/atomic_write.h"
#include "shell/commands/notes_folder.h"
#include "shell/commands/vault_cipher.h"
#include "shell/platform/machine_identity.h"
#include "shell/platform/vault_key.h"
#include "shell/read_file.h"
#include "shell/state.h"
#include "shell/url/utf8.h"

namespace velinto::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEntryNameLength = 32;

// The common first steps: mode, folder, name, and the entry file's path.
Result<fs::path> entry_file(const Shell& shell, std::string_view ad) {
  if (!shell.local_mode) return fail(std::string(kServerModeText));
  const fs::path folder = vault_folder(shell);
  if (!is_valid_entry_name(ad)) return fail("Geçersiz kayıt adı.");
  return folder / (std::string(ad) + ".bin");
}

bool is_utf8(const std::string& bytes) { return url::utf8_sanitize(bytes) == bytes; }

}  // namespace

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
  auto file = entry_file(shell, ad);
  if (!file) return fail(file.error());
  auto sealed = read_file(*file);
  if (!sealed) {
    if (sealed.error() == ENOENT) return std::optional<std::string>();
    return fail("Bağlantı bilgisi okunamadı: " + os_error_text(sealed.error()));
  }
  // Whatever keeps the entry from opening makes it count as missing.
  auto key = platform::read_vault_key(shell.app_data_folder);
  auto binding = platform::machine_user_binding();
  if (!key || !binding) return std::optional<std::string>();
  auto text = vault_open(*key, *binding, *sealed);
  if (!text || !is_utf8(*text)) return std::optional<std::string>();
  return text;
}

Result<void> kasa_yaz(const Shell& shell, std::string_view ad, std::string_view deger) {
  auto file = entry_file(shell, ad);
  if (!file) return fail(file.error());
  auto key = platform::load_or_create_vault_key(shell.app_data_folder);
  auto binding = platform::machine_user_binding();
  std::optional<std::string> sealed;
  if (key && binding) sealed = vault_seal(*key, *binding, deger);
  if (!sealed) return fail("Bağlantı bilgisi şifrelenemedi.");
  if (auto written = atomic_write(*file, *sealed); !written) {
    return fail("Bağlantı bilgisi kaydedilemedi: " + written.error());
  }
  return {};
}

Result<void> kasa_sil(const Shell& shell, std::string_view ad) {
  auto file = entry_file(shell, ad);
  if (!file) return fail(file.error());
  if (::unlink(file->c_str()) != 0 && errno != ENOENT) {
    return fail("Bağlantı bilgisi silinemedi: " + os_error_text(errno));
  }
  return {};
}

}  // namespace velinto::commands
