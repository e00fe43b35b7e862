#include "shell/commands/vault_keys.h"

#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "shell/platform/secret_store.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

using platform::VaultKey;
using platform::VaultKeyFile;

// Within one process, two first writes must not make two keys, and one call must not move
// aside a key file another call has just made.
std::mutex key_mutex;

VaultKeys only(const VaultKey& key) { return {.sealing = key, .opening = {key}}; }

// The keyring item is named after the application data folder, as the key file lives in
// it: two data folders (two installs, or tests) never share a key either way.
std::string keyring_item(const Shell& shell) { return shell.app_data_folder.string(); }

// One line per replaced key; never the key itself.
void log_unusable(std::string_view reason, std::string_view outcome) {
  std::cerr << "[kabuk] kasa anahtarı kullanılamadı (" << reason << "); " << outcome << "." << std::endl;
}

// Moves an unusable key file aside; the log line says where it went.
Result<void> set_aside(const Shell& shell, const VaultKeyFile& file) {
  auto aside = platform::move_vault_key_file_aside(shell.app_data_folder);
  if (!aside) return fail(aside.error());
  log_unusable(file.reason, "dosyası " + *aside + " adıyla kenara alındı, yerine yenisi yapılıyor; onunla "
                            "mühürlenmiş kayıtlar artık açılmaz");
  return {};
}

Result<VaultKeys> file_keys(const Shell& shell, const VaultKeyFile& file, bool create) {
  switch (file.status) {
    case VaultKeyFile::Status::kUsable:
      return only(file.key);
    case VaultKeyFile::Status::kUnusable:
      if (!create) return fail(file.reason);
      if (auto moved = set_aside(shell, file); !moved) return fail(moved.error());
      break;
    case VaultKeyFile::Status::kMissing:
      if (!create) return fail("kasa anahtarı yok");
      break;
    case VaultKeyFile::Status::kFailed:
      return fail(file.reason);
  }
  auto made = platform::create_vault_key_file(shell.app_data_folder);
  if (!made) return fail(made.error());
  return only(*made);
}

bool keep_in_keyring(const Shell& shell, const VaultKey& key) {
  return shell.secrets->store(keyring_item(shell), shell.app_name + " kasa anahtarı", platform::vault_key_text(key))
      .has_value();
}

// A keyring answered without a usable key of ours.
Result<VaultKeys> first_keyring_key(const Shell& shell, const VaultKeyFile& file, bool create) {
  if (file.status == VaultKeyFile::Status::kUsable) {
    // The key file's key moves into the keyring once; the file goes only when the keyring
    // holds it, so entries sealed with it keep opening either way.
    if (!keep_in_keyring(shell, file.key)) return only(file.key);
    if (auto removed = platform::remove_vault_key_file(shell.app_data_folder); !removed) {
      std::cerr << "[kabuk] " << removed.error() << std::endl;
    }
    std::cout << "[kabuk] kasa anahtarı anahtarlığa taşındı." << std::endl;
    return only(file.key);
  }
  if (!create) return fail(file.status == VaultKeyFile::Status::kMissing ? "kasa anahtarı yok" : file.reason);
  if (file.status == VaultKeyFile::Status::kUnusable) {
    if (auto moved = set_aside(shell, file); !moved) return fail(moved.error());
  }
  auto key = platform::new_vault_key();
  if (!key) return fail(key.error());
  if (keep_in_keyring(shell, *key)) return only(*key);
  // A keyring that takes nothing (its default collection locked meanwhile): the file keeps it.
  auto made = platform::create_vault_key_file(shell.app_data_folder);
  if (!made) return fail(made.error());
  return only(*made);
}

Result<VaultKeys> vault_keys(const Shell& shell, bool create) {
  std::lock_guard lock(key_mutex);
  const VaultKeyFile file = platform::read_vault_key_file(shell.app_data_folder);
  if (file.status == VaultKeyFile::Status::kFailed) return fail(file.reason);

  // No keyring, or a locked one: the key file serves, as it did before keyrings.
  std::optional<std::optional<std::string>> held;
  if (shell.secrets != nullptr) {
    if (auto found = shell.secrets->lookup(keyring_item(shell))) held = std::move(*found);
  }
  if (!held) return file_keys(shell, file, create);

  std::optional<VaultKey> kept = *held ? platform::vault_key_from_text(**held) : std::nullopt;
  if (!kept) {
    if (*held && create) log_unusable("anahtarlıktaki değer bir anahtar değil", "yerine başkası yazılıyor");
    return first_keyring_key(shell, file, create);
  }
  VaultKeys keys = only(*kept);
  if (file.status == VaultKeyFile::Status::kUsable) {
    if (file.key == *kept) {
      // A move into the keyring that stopped before deleting the file.
      (void)platform::remove_vault_key_file(shell.app_data_folder);
    } else {
      // A key file made while the keyring was locked: its entries still open, and are
      // sealed again with the keyring's key as they are read.
      keys.opening.push_back(file.key);
    }
  }
  return keys;
}

}  // namespace

Result<VaultKeys> vault_keys_for_reading(const Shell& shell) { return vault_keys(shell, false); }

Result<VaultKeys> vault_keys_for_writing(const Shell& shell) { return vault_keys(shell, true); }

}  // namespace velinto::commands
