#include "shell/platform/vault_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/random_id.h"
#include "shell/read_file.h"

namespace velinto::platform {

namespace {

namespace fs = std::filesystem;

Result<VaultKey> key_from_bytes(const std::string& bytes) {
  VaultKey key{};
  if (bytes.size() != key.size()) return fail("kasa anahtarı bozuk: " + std::to_string(bytes.size()) + " bayt");
  std::memcpy(key.data(), bytes.data(), key.size());
  return key;
}

Result<void> fill_random(VaultKey& key) {
  std::size_t done = 0;
  while (done < key.size()) {
    ssize_t n = ::getrandom(key.data() + done, key.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(error_from_errno("rastgele bayt alınamadı", errno));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> write_private_file(const fs::path& file, const VaultKey& key) {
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
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  ::close(fd);
  if (err != 0) {
    ::unlink(file.c_str());
    return fail(error_from_errno("kasa anahtarı yazılamadı", err));
  }
  return {};
}

void flush_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<VaultKey> read_vault_key(const fs::path& app_data_folder) {
  auto bytes = read_file(app_data_folder / kVaultKeyFileName);
  if (!bytes) return fail(error_from_errno("kasa anahtarı okunamadı", bytes.error()));
  return key_from_bytes(*bytes);
}

Result<VaultKey> load_or_create_vault_key(const fs::path& app_data_folder) {
  const fs::path file = app_data_folder / kVaultKeyFileName;
  auto existing = read_file(file);
  if (existing) return key_from_bytes(*existing);
  if (existing.error() != ENOENT) return fail(error_from_errno("kasa anahtarı okunamadı", existing.error()));

  std::error_code ec;
  fs::create_directories(app_data_folder, ec);
  if (ec) return fail(error_from_errno("uygulama veri klasörü açılamadı", ec.value()));

  VaultKey key{};
  if (auto random = fill_random(key); !random) return fail(random.error());
  const fs::path temp = app_data_folder / (std::string(kVaultKeyFileName) + "." + random_base36(6) + ".tmp");
  if (auto written = write_private_file(temp, key); !written) return fail(written.error());
  const int linked = ::link(temp.c_str(), file.c_str());
  const int link_error = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    // Another process made the key first: use that one.
    if (link_error == EEXIST) return read_vault_key(app_data_folder);
    return fail(error_from_errno("kasa anahtarı yazılamadı", link_error));
  }
  flush_folder(app_data_folder);
  return key;
}

}  // namespace velinto::platform
