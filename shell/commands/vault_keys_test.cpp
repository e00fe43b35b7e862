/*
 * Tests that pick the vault key through kasa_yaz and kasa_oku, with no keyring, with a fake
 * keyring, and with a keyring that is locked, absent or refuses stores. They check where the key
 * ends up, how unusable key files and keyring values are replaced, and what is logged. A fixture
 * gives each test a temporary folder, a shell rooted there, and a fake keyring that is attached
 * only on request. The last test checks the key's text form on its own.
 */
#include "shell/commands/vault_keys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "shell/commands/vault.h"
#include "shell/commands/vault_cipher.h"
#include "shell/platform/machine_identity.h"
#include "shell/platform/vault_key.h"
#include "shell/testing/fake_secret_store.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

namespace fs = std::filesystem;
using platform::VaultKey;
using platform::VaultKeyFile;
using testing::FakeSecretStore;
using testing::read_text;
using testing::write_text;

using ReadResult = Result<std::optional<std::string>>;
// A successful read that found no entry. This is distinct from a failed Result, and is how every
// unopenable entry is expected to read.
const ReadResult kMissing{std::optional<std::string>()};
ReadResult text(std::string value) { return ReadResult(std::optional(std::move(value))); }

// The raw key bytes, so a captured log can be searched for them.
std::string bytes_of(const VaultKey& key) { return std::string(key.begin(), key.end()); }

class VaultKeysTest : public ::testing::Test {
 protected:
  // folder_ is declared before shell_, so it exists when make_shell uses it.
  VaultKeysTest() : shell_(testing::make_shell(folder_)) {}

  fs::path config() const { return folder_ / "config"; }
  fs::path key_file() const { return config() / platform::kVaultKeyFileName; }
  // The keyring item is named after the config folder, because keyring_item uses the shell's
  // app_data_folder and that folder is config here.
  std::string item() const { return config().string(); }
  // value() throws if there is no binding, which ends the test rather than sealing under an empty
  // binding.
  std::string who() const { return platform::machine_user_binding().value(); }

  void write_key_file(std::string_view bytes, fs::perms mode = fs::perms(0600)) {
    write_text(key_file(), bytes);
    fs::permissions(key_file(), mode);
  }
  // Files moved aside end in .bozuk. An empty list shows that nothing was set aside.
  std::vector<std::string> set_aside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(config())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".bozuk")) names.push_back(name);
    }
    return names;
  }
  // The entry `ad` opens with `key` in the current form.
  bool sealed_with(const VaultKey& key, std::string_view ad) const {
    // An entry lives in <name>.bin in the vault folder. The additional data is entry_binding of
    // the user binding and the name, as the vault writes it.
    const std::string sealed = read_text(vault_folder(*shell_) / (std::string(ad) + ".bin"));
    return vault_open(key, entry_binding(who(), ad), sealed).has_value();
  }
  // EXPECT_TRUE records a missing item but goes on, and the default key that follows makes later
  // comparisons fail instead of crashing.
  VaultKey keyring_key() const {
    auto held = keyring_.held(item());
    EXPECT_TRUE(held.has_value());
    return platform::vault_key_from_text(held.value_or("")).value_or(VaultKey{});
  }
  // Tests that never call this work through the key file alone.
  void use_keyring() { shell_->secrets = &keyring_; }

  testing::TempFolder folder_;
  std::unique_ptr<Shell> shell_;
  FakeSecretStore keyring_;
};

// Whatever holds the key file's name without being a private 32-byte key file of this
// user is never used. Reading answers null and leaves it; the next write moves it aside
// with one line in the log, makes a new key, and works from then on.
TEST_F(VaultKeysTest, AnUnusableKeyFileIsSetAsideAndReplacedOnWrite) {
  // Exactly 32 bytes. Each case is wrong only in size, mode or file type.
  const std::string good(32, 'k');
  struct Case {
    const char* label;
    std::function<void()> make;
    const char* reason;
  };
  // Each reason is the exact text the log must hold. For example, "too short" is 9 bytes and good
  // plus "x" is 33.
  const std::vector<Case> cases = {
      {"too short", [&] { write_key_file("too short"); }, "9 bayt"},
      {"one byte too long", [&] { write_key_file(good + "x"); }, "33 bayt"},
      {"empty", [&] { write_key_file(""); }, "0 bayt"},
      {"readable by others", [&] { write_key_file(good, fs::perms(0644)); }, "başkalarına açık (0644)"},
      {"writable by the group", [&] { write_key_file(good, fs::perms(0620)); }, "başkalarına açık (0620)"},
      {"a link to a good key",
       [&] {
         write_text(folder_ / "elsewhere", good);
         fs::permissions(folder_ / "elsewhere", fs::perms(0600));
         fs::create_symlink(folder_ / "elsewhere", key_file());
       },
       "bir bağlantı"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(key_file().c_str(), 0600), 0); }, "düz bir dosya değil"},
      {"a folder", [&] { fs::create_directories(key_file()); }, "düz bir dosya değil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The vault folder lies inside config, so this also clears earlier entries and set-aside
    // files, and each case starts with none.
    fs::remove_all(config());
    fs::create_directories(config());
    ASSERT_EQ(kasa_yaz(*shell_, "drive", "eski"), Result<void>());  // sealed with a key now lost
    // The entry now has no key that opens it. Removing the key file leaves the name free for the
    // symlink, FIFO or folder.
    fs::remove(key_file());
    c.make();

    // The read path cannot create a key, so the unusable file's reason becomes a missing entry,
    // not an error.
    EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
    EXPECT_TRUE(set_aside().empty());  // reading changes nothing

    ::testing::internal::CaptureStderr();
    const auto written = kasa_yaz(*shell_, "drive", "yeni");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(written, Result<void>());
    // The old entry is gone for good, and the new value opens with the replacement key.
    EXPECT_EQ(kasa_oku(*shell_, "drive"), text("yeni"));
    EXPECT_EQ(kasa_yaz(*shell_, "other", "ikinci"), Result<void>());  // the same new key from now on
    EXPECT_EQ(kasa_oku(*shell_, "drive"), text("yeni"));

    // The key file left after the move is usable, and exactly one file was set aside.
    const VaultKeyFile now = platform::read_vault_key_file(config());
    EXPECT_EQ(now.status, VaultKeyFile::Status::kUsable);
    ASSERT_EQ(set_aside().size(), 1u);
    // The log line is compared whole, including the name the file was moved to.
    EXPECT_EQ(log, "[kabuk] kasa anahtarı kullanılamadı (" + std::string(c.reason) + "); dosyası " + set_aside()[0] +
                       " adıyla kenara alındı, yerine yenisi yapılıyor; onunla mühürlenmiş kayıtlar artık açılmaz.\n");
    // The new key's raw bytes never appear in the log.
    EXPECT_EQ(log.find(bytes_of(now.key)), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(folder_ / "elsewhere"));  // a link's target is never touched
}

TEST_F(VaultKeysTest, AKeyFileOfAnotherUserIsNotUsed) {
  // Only root can give a file to another user with chown.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  write_key_file(std::string(32, 'k'));
  ASSERT_EQ(::chown(key_file().c_str(), 4242, 4242), 0);
  // Owner uid 4242 is reported in the reason. Size and mode are right, so ownership alone makes
  // the file unusable.
  const VaultKeyFile file = platform::read_vault_key_file(config());
  EXPECT_EQ(file.status, VaultKeyFile::Status::kUnusable);
  EXPECT_EQ(file.reason, "sahibi başka bir kullanıcı (4242)");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(kasa_yaz(*shell_, "drive", "x"), Result<void>());
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(set_aside().size(), 1u);
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("x"));
}

TEST_F(VaultKeysTest, WithAKeyringTheKeyLivesThereAndNotInAFile) {
  use_keyring();
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_EQ(keyring_.size(), 0u);  // reading makes no key
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "gizli"), Result<void>());
  // A missing key file plus a keyring that answers leads to first_keyring_key, which makes a key
  // and stores it with no file.
  EXPECT_FALSE(fs::exists(key_file()));
  EXPECT_TRUE(sealed_with(keyring_key(), "drive"));
  // The label is the shell's app name followed by the fixed suffix that keep_in_keyring adds.
  EXPECT_EQ(keyring_.label(item()), "Velinto kasa anahtarı");
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("gizli"));
}

// A key file from before the keyring moves into it once; its entries keep opening.
TEST_F(VaultKeysTest, AKeyFileMovesIntoTheKeyringOnce) {
  // No keyring yet, so this write makes a key file.
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "gizli"), Result<void>());
  const VaultKey file_key = platform::read_vault_key_file(config()).key;
  use_keyring();

  ::testing::internal::CaptureStdout();
  // Even a read moves the key: the keyring answers with no value while the file is usable, so the
  // key is stored and the file removed. The notice goes to stdout.
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("gizli"));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "[kabuk] kasa anahtarı anahtarlığa taşındı.\n");
  EXPECT_EQ(keyring_key(), file_key);
  EXPECT_FALSE(fs::exists(key_file()));
  // The second read finds the key in the keyring and prints nothing.
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("gizli"));

  // A keyring that takes nothing leaves the file where it is.
  FakeSecretStore refusing;
  refusing.refuse_stores(true);
  // Removing the config folder drops the moved key and its entries. The next write, with no
  // keyring, makes a fresh key file.
  fs::remove_all(config());
  shell_->secrets = nullptr;
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "x"), Result<void>());
  shell_->secrets = &refusing;
  // The refusing keyring answers without a key, so first_keyring_key tries to store the file's
  // key. The store fails, the file's key is returned, and the file stays.
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("x"));
  EXPECT_TRUE(fs::exists(key_file()));
}

// A locked or absent keyring leaves the key file in charge; entries sealed with it while
// the keyring was locked still open once it is unlocked, and are sealed again with its key.
TEST_F(VaultKeysTest, ALockedOrAbsentKeyringFallsBackToTheFile) {
  use_keyring();
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "birinci"), Result<void>());
  const VaultKey kept = keyring_key();

  for (auto state : {FakeSecretStore::State::kLocked, FakeSecretStore::State::kAbsent}) {
    // The first pass has no file. In the second pass this removes the file left by the first,
    // because a differing key file is never deleted.
    fs::remove(key_file());
    keyring_.set_state(state);
    // With no keyring answer and no key file, nothing can open the entry.
    EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);  // its key is out of reach
    // This write makes a key file whose key differs from the one the keyring holds.
    ASSERT_EQ(kasa_yaz(*shell_, "drive", "ikinci"), Result<void>());
    EXPECT_EQ(kasa_oku(*shell_, "drive"), text("ikinci"));
    const VaultKeyFile file = platform::read_vault_key_file(config());
    ASSERT_EQ(file.status, VaultKeyFile::Status::kUsable);
    EXPECT_NE(file.key, kept);

    // Once the keyring answers, opening tries the keyring key first and then the file key.
    keyring_.set_state(FakeSecretStore::State::kOpen);
    // The entry was sealed with the file's key and has not been read yet.
    EXPECT_FALSE(sealed_with(kept, "drive"));
    EXPECT_EQ(kasa_oku(*shell_, "drive"), text("ikinci"));
    // Reading opened the entry with the file key and sealed it again with the keyring key.
    EXPECT_TRUE(sealed_with(kept, "drive"));
    EXPECT_EQ(keyring_key(), kept);
  }
}

TEST_F(VaultKeysTest, AKeyringValueThatIsNoKeyIsReplaced) {
  use_keyring();
  keyring_.put(item(), "bu bir anahtar değil");
  // The read path cannot replace the value, finds no key file, and answers missing without
  // logging.
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  ::testing::internal::CaptureStderr();
  // Writing logs once, makes a new key, and stores it over the bad value.
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "x"), Result<void>());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[kabuk] kasa anahtarı kullanılamadı (anahtarlıktaki değer bir anahtar değil); yerine başkası yazılıyor.\n");
  EXPECT_TRUE(sealed_with(keyring_key(), "drive"));
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("x"));
}

TEST_F(VaultKeysTest, KeyTextRoundTripsAndRefusesAnythingElse) {
  VaultKey key{};
  // A fixed pattern, for example bytes 5, 42, 79 for i = 0, 1, 2. Bytes that are all equal would
  // not catch a reordering.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 5);
  const std::string text = platform::vault_key_text(key);
  // 64 characters for the 32 bytes.
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(platform::vault_key_from_text(text), key);
  // The bad texts are empty, one character short, one long, a non-hex letter, an uppercase digit,
  // and a space inside the text.
  for (const std::string& bad : {std::string(), text.substr(1), text + "0", std::string(64, 'g'),
                                 std::string(63, '0') + "A", std::string(62, '0') + " 0"}) {
    EXPECT_EQ(platform::vault_key_from_text(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace velinto::commands
