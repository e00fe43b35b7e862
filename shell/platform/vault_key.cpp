/*
 * Manages the vault key file in the app data folder. It reads the file with checks on type, owner,
 * mode and size. It creates the file from getrandom bytes, moves a bad one aside, deletes it, and
 * converts keys to and from lowercase hex. Creation writes to a randomly named temporary file with
 * O_EXCL and mode 0600, then hard-links it to the final name. The key file thus appears whole or
 * not at all, and a key already there wins over the new one.
 */
#include "shell/platform/vault_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/beneath.h"
#include "shell/random_id.h"
#include "shell/read_file.h"
#include "shell/unique_fd.h"

namespace velinto::platform {

namespace {

namespace fs = std::filesystem;

// kUnusable marks a file that exists but cannot serve as the key; kFailed, below, marks a system
// call error. Both carry a reason text.
VaultKeyFile unusable(std::string reason) {
  return {.status = VaultKeyFile::Status::kUnusable, .key = {}, .reason = std::move(reason)};
}

VaultKeyFile failed(int err) {
  return {.status = VaultKeyFile::Status::kFailed, .key = {}, .reason = error_from_errno("kasa anahtarı okunamadı", err)};
}

std::string octal_mode(mode_t mode) {
  char text[8];
  // Keeps only the permission and special bits: mode 0100644 prints as 0644.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

Result<void> write_private_file(const fs::path& file, const VaultKey& key) {
  // O_EXCL with O_NOFOLLOW makes open fail on any existing file or link at the temporary name
  // instead of writing through it.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(error_from_errno("kasa anahtarı yazılamadı", errno));
  std::size_t done = 0;
  int err = 0;
  // The mode asked for at creation is narrowed by the umask, never widened; set it anyway
  // so the file does not depend on how the process was started.
  if (::fchmod(fd, 0600) != 0) err = errno;
  while (err == 0 && done < key.size()) {
    ssize_t n = ::write(fd, key.data() + done, key.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<std::size_t>(n);
  }
  // fsync before close puts the key bytes on disk before the link makes them visible under the
  // key's name.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  ::close(fd);
  // Any failure removes the partial temporary file.
  if (err != 0) {
    ::unlink(file.c_str());
    return fail(error_from_errno("kasa anahtarı yazılamadı", err));
  }
  return {};
}

// Syncing the folder makes a new or removed entry durable; failures are ignored.
void flush_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

VaultKeyFile read_vault_key_file(const fs::path& app_data_folder) {
  auto root = open_folder(app_data_folder.c_str());
  // A missing app data folder is answered like a missing file, with a default VaultKeyFile.
  if (!root) return root.error() == ENOENT ? VaultKeyFile{} : failed(root.error());
  // Opened without waiting, so a FIFO in its place cannot hold the caller.
  auto file = open_beneath(root->get(), kVaultKeyFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file) {
    if (file.error() == ENOENT) return {};
    if (file.error() == ELOOP) return unusable("bir bağlantı");
    return failed(file.error());
  }
  struct stat info{};
  if (::fstat(file->get(), &info) != 0) return failed(errno);
  if (!S_ISREG(info.st_mode)) return unusable("düz bir dosya değil");
  // The owner is compared with the effective user id.
  if (info.st_uid != ::geteuid()) return unusable("sahibi başka bir kullanıcı (" + std::to_string(info.st_uid) + ")");
  // Any group or other permission bit makes the file unusable: 0640 is refused, 0600 passes.
  if ((info.st_mode & 077) != 0) return unusable("başkalarına açık (" + octal_mode(info.st_mode) + ")");
  VaultKeyFile result;
  // One byte more than a key is enough to tell a longer file from a key.
  auto bytes = read_open_file(file->get(), result.key.size() + 1, result.key.size());
  // EFBIG is taken as a file too long and reported below as unusable, with the size from fstat.
  if (!bytes && bytes.error() != EFBIG) return failed(bytes.error());
  if (!bytes || bytes->size() != result.key.size()) {
    // A short or long file is reported with its byte count.
    return unusable(std::to_string(bytes ? bytes->size() : static_cast<std::size_t>(info.st_size)) + " bayt");
  }
  std::memcpy(result.key.data(), bytes->data(), result.key.size());
  result.status = VaultKeyFile::Status::kUsable;
  return result;
}

Result<VaultKey> new_vault_key() {
  VaultKey key{};
  std::size_t done = 0;
  while (done < key.size()) {
    // getrandom may return fewer bytes than asked, so the loop fills the rest.
    ssize_t n = ::getrandom(key.data() + done, key.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(error_from_errno("rastgele bayt alınamadı", errno));
    done += static_cast<std::size_t>(n);
  }
  return key;
}

Result<VaultKey> create_vault_key_file(const fs::path& app_data_folder) {
  const fs::path file = app_data_folder / kVaultKeyFileName;
  std::error_code ec;
  fs::create_directories(app_data_folder, ec);
  if (ec) return fail(error_from_errno("uygulama veri klasörü açılamadı", ec.value()));

  auto key = new_vault_key();
  if (!key) return fail(key.error());
  // A random suffix keeps concurrent creators from opening the same temporary file.
  const fs::path temp = app_data_folder / (std::string(kVaultKeyFileName) + "." + random_base36(6) + ".tmp");
  if (auto written = write_private_file(temp, *key); !written) return fail(written.error());
  // link fails with EEXIST when the key file exists, where rename would replace it. The temporary
  // name is unlinked either way, leaving only the linked name.
  const int linked = ::link(temp.c_str(), file.c_str());
  const int link_error = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (link_error != EEXIST) return fail(error_from_errno("kasa anahtarı yazılamadı", link_error));
    // Another process made the key first: use that one.
    auto first = read_vault_key_file(app_data_folder);
    // If the other process's key cannot be read, creation fails instead of making yet another key.
    if (first.status != VaultKeyFile::Status::kUsable) return fail("kasa anahtarı okunamadı: " + first.reason);
    return first.key;
  }
  flush_folder(app_data_folder);
  return key;
}

Result<std::string> move_vault_key_file_aside(const fs::path& app_data_folder) {
  // A random six-character suffix keeps several moved-aside files apart.
  const std::string aside = std::string(kVaultKeyFileName) + "." + random_base36(6) + ".bozuk";
  auto root = open_folder(app_data_folder.c_str());
  if (!root) return fail(error_from_errno("kasa anahtarı kenara alınamadı", root.error()));
  // RENAME_NOREPLACE: a name already taken is a clash of random names, never a file to lose.
  if (::renameat2(root->get(), kVaultKeyFileName, root->get(), aside.c_str(), RENAME_NOREPLACE) != 0) {
    return fail(error_from_errno("kasa anahtarı kenara alınamadı", errno));
  }
  (void)::fsync(root->get());
  return aside;
}

Result<void> remove_vault_key_file(const fs::path& app_data_folder) {
  // A missing file counts as already removed.
  if (::unlink((app_data_folder / kVaultKeyFileName).c_str()) != 0 && errno != ENOENT) {
    return fail(error_from_errno("kasa anahtarı silinemedi", errno));
  }
  flush_folder(app_data_folder);
  return {};
}

std::string vault_key_text(const VaultKey& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(key.size() * 2);
  for (std::uint8_t byte : key) {
    // High nibble first: the byte 0x3c gives "3c".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

std::optional<VaultKey> vault_key_from_text(std::string_view text) {
  VaultKey key{};
  // Exactly two digits per key byte. Only lowercase is read, matching vault_key_text, so 'A' to
  // 'F' are refused.
  if (text.size() != key.size() * 2) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Example: "3c" gives 3 << 4 | 12, that is 60.
    key[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return key;
}

}  // namespace velinto::platform
