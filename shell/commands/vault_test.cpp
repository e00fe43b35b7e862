/*
 * Tests the vault commands kasa_oku, kasa_yaz and kasa_sil against real files in a temporary
 * folder, some with vault_seal and vault_open used directly. They cover how entries are stored on
 * disk and which names are accepted. They also cover entries that cannot be opened reading as
 * missing, file system errors, links and FIFOs, and the older entry form being renewed. Further
 * tests cover file modes under any umask, concurrent key creation, where the vault folder lives,
 * and the refusal in server mode.
 */
#include "shell/commands/vault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "shell/commands/vault_cipher.h"
#include "shell/platform/machine_identity.h"
#include "shell/platform/vault_key.h"
#include "shell/read_file.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

// The exact text every command returns when the shell is not in local mode.
constexpr std::string_view kServerModeText =
    "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";
// Multi-byte UTF-8, an emoji, and a JSON escape. The raw string keeps the escape as six
// characters, not a NUL byte.
const std::string kConnection = R"({"saglayici":"dropbox","yenileme":"şğüİıöç 💩 \u0000"})";

using ReadResult = Result<std::optional<std::string>>;
const ReadResult kMissing{std::optional<std::string>()};
ReadResult text(std::string value) { return ReadResult(std::optional(std::move(value))); }

// lstat reports a link's own mode. The mask keeps the permission and special bits.
mode_t mode_of(const fs::path& path) {
  struct stat info{};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class VaultTest : public ::testing::Test {
 protected:
  VaultTest() : shell_(testing::make_shell(folder_)) {}

  fs::path vault() const { return folder_ / "config/kasa"; }
  fs::path key_file() const { return folder_ / "config" / platform::kVaultKeyFileName; }
  // Reads the key file directly, and flags a test whose key file is not usable.
  platform::VaultKey file_key() const {
    auto file = platform::read_vault_key_file(folder_ / "config");
    EXPECT_EQ(file.status, platform::VaultKeyFile::Status::kUsable) << file.reason;
    return file.key;
  }
  std::string who() const { return platform::machine_user_binding().value(); }

  testing::TempFolder folder_;
  std::unique_ptr<Shell> shell_;
};

TEST_F(VaultTest, WrittenTextReadsBackAndIsSealedOnDisk) {
  // Reading a missing entry makes neither the vault folder nor a key.
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_FALSE(fs::exists(vault()));  // reading creates nothing
  EXPECT_FALSE(fs::exists(key_file()));

  ASSERT_EQ(kasa_yaz(*shell_, "drive", kConnection), Result<void>());
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(kConnection));
  const std::string first = read_text(vault() / "drive.bin");
  EXPECT_EQ(first.find("dropbox"), std::string::npos);
  // The layout in vault_cipher.h: 12 nonce bytes, then as many ciphertext bytes as the text has
  // UTF-8 bytes, then 16 tag bytes.
  EXPECT_EQ(first.size(), kVaultNonceSize + kConnection.size() + kVaultTagSize);

  // The same text again: a fresh nonce, so other bytes.
  ASSERT_EQ(kasa_yaz(*shell_, "drive", kConnection), Result<void>());
  EXPECT_NE(read_text(vault() / "drive.bin"), first);
  // An empty text still seals, to 28 bytes, and reads back as empty rather than as missing.
  ASSERT_EQ(kasa_yaz(*shell_, "drive", ""), Result<void>());  // replaced
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(""));

  EXPECT_EQ(mode_of(key_file()), 0600);
  EXPECT_EQ(fs::file_size(key_file()), 32u);
  EXPECT_EQ(mode_of(vault()), 0700);
  EXPECT_EQ(mode_of(vault() / "drive.bin"), 0600);
  // Only the entry is left, with no temporary file from the replacing writes.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(vault())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"drive.bin"});
}

TEST_F(VaultTest, InvalidNamesAreRefusedAndNothingIsWritten) {
  const std::string refused = "Geçersiz kayıt adı.";
  // Refused names: uppercase, empty, 33 characters, an underscore, a dot, a path, and a non-ASCII
  // letter.
  for (const std::string& name : {std::string("Drive"), std::string(), std::string(33, 'a'), std::string("a_b"),
                                  std::string("a.b"), std::string("../x"), std::string("ş")}) {
    EXPECT_EQ(kasa_yaz(*shell_, name, "x"), fail(refused)) << name;
    EXPECT_EQ(kasa_oku(*shell_, name), fail(refused)) << name;
    EXPECT_EQ(kasa_sil(*shell_, name), fail(refused)) << name;
  }
  // Refusal comes before any folder or key is made.
  EXPECT_FALSE(fs::exists(vault()));
  EXPECT_FALSE(fs::exists(key_file()));

  // 32 characters is the longest accepted name. Hyphens and digits are allowed.
  const std::string longest(32, 'z');
  ASSERT_EQ(kasa_yaz(*shell_, longest, "x"), Result<void>());
  ASSERT_EQ(kasa_yaz(*shell_, "a-0", "y"), Result<void>());
  EXPECT_EQ(kasa_oku(*shell_, longest), text("x"));
  EXPECT_EQ(kasa_oku(*shell_, "a-0"), text("y"));
}

// Whatever keeps an entry from opening makes it read as missing, never as an error.
TEST_F(VaultTest, EntriesThatCannotBeOpenedReadAsNull) {
  ASSERT_EQ(kasa_yaz(*shell_, "drive", kConnection), Result<void>());
  const auto key = file_key();
  const std::string binding = entry_binding(who(), "drive");
  const std::string sealed = read_text(vault() / "drive.bin");
  std::string flipped = sealed;
  // Flips the lowest bit of the first ciphertext byte, just after the nonce.
  flipped[kVaultNonceSize] ^= 1;
  platform::VaultKey other_key = key;
  other_key[0] ^= 0x80;

  // Every case but the first three is a well-formed seal, and each changes one thing from the
  // entry the vault expects.
  const std::pair<const char*, std::string> cases[] = {
      {"random bytes", "\x13\x37 not a sealed entry at all, just bytes \xff\xfe"},
      {"empty file", ""},
      {"shorter than nonce and tag", sealed.substr(0, kVaultNonceSize + kVaultTagSize - 1)},
      {"one bit changed", flipped},
      {"another machine",
       *vault_seal(key, entry_binding("0123456789abcdef0123456789abcdef:" + std::to_string(::getuid()), "drive"), "x")},
      {"another user",
       *vault_seal(key, entry_binding(who().substr(0, who().find(':')) + ":" + std::to_string(::getuid() + 1), "drive"),
                   "x")},
      {"another key", *vault_seal(other_key, binding, "x")},
      {"another entry's name", *vault_seal(key, entry_binding(who(), "other"), "x")},
      {"not UTF-8", *vault_seal(key, binding, "\xc3\x28")},
  };
  for (const auto& [label, bytes] : cases) {
    write_text(vault() / "drive.bin", bytes);
    EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing) << label;
  }
  // Under the right key and binding the same path opens, so each failure above comes from its own
  // change.
  write_text(vault() / "drive.bin", *vault_seal(key, binding, "açık"));  // the control
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("açık"));

  // Without the key file nothing opens, and reading does not make a new key.
  fs::remove(key_file());
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_FALSE(fs::exists(key_file()));
}

TEST_F(VaultTest, DeleteRemovesTheEntryAndAMissingOneIsFine) {
  // Deleting an entry that does not exist succeeds.
  EXPECT_EQ(kasa_sil(*shell_, "drive"), Result<void>());
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "x"), Result<void>());
  EXPECT_EQ(kasa_sil(*shell_, "drive"), Result<void>());
  EXPECT_FALSE(fs::exists(vault() / "drive.bin"));
  // Deleting an entry leaves the vault folder in place.
  EXPECT_TRUE(fs::is_directory(vault()));
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
}

TEST_F(VaultTest, FileSystemFailuresHaveTheirTexts) {
  // The entry's name taken by a folder that is not empty: reading and deleting fail.
  fs::create_directories(vault() / "drive.bin/x");
  auto read = kasa_oku(*shell_, "drive");
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().starts_with("Bağlantı bilgisi okunamadı: ")) << read.error();
  // The message ends with the operating system's error number in parentheses.
  EXPECT_TRUE(read.error().ends_with("(os error 21)")) << read.error();
  auto removed = kasa_sil(*shell_, "drive");
  ASSERT_FALSE(removed);
  EXPECT_TRUE(removed.error().starts_with("Bağlantı bilgisi silinemedi: ")) << removed.error();

  // The vault folder's name taken by a file: writing fails and leaves it alone.
  fs::remove_all(vault());
  // The vault folder's name is taken by a regular file.
  write_text(vault(), "dosya");
  auto written = kasa_yaz(*shell_, "drive", "x");
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().starts_with("Bağlantı bilgisi kaydedilemedi: ")) << written.error();
  EXPECT_EQ(read_text(vault()), "dosya");
}

// A FIFO in an entry's place would hold the worker until someone wrote to it; a link would
// hand the page whatever file it names.
TEST_F(VaultTest, EntriesAreReadWithoutFollowingLinksOrWaiting) {
  ASSERT_EQ(kasa_yaz(*shell_, "other", kConnection), Result<void>());
  const std::string not_regular = "Bağlantı bilgisi okunamadı: " + std::string(kNotRegularFileText);
  const fs::path entry = vault() / "drive.bin";

  ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
  // The read runs on another thread, so a read that blocks on the FIFO shows up as a timeout
  // instead of a hung test.
  auto reading = std::async(std::launch::async, [this] { return kasa_oku(*shell_, "drive"); });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Let the hung read end, so the failure is reported rather than the run stuck.
    ::close(::open(entry.c_str(), O_WRONLY | O_NONBLOCK));
    FAIL() << "kasa_oku waited on a FIFO";
  }
  // The FIFO is refused as not a regular file, without waiting.
  EXPECT_EQ(reading.get(), fail(not_regular));
  fs::remove(entry);

  // A link to a good entry, even one of this vault, is not followed.
  fs::create_symlink(vault() / "other.bin", entry);
  auto linked = kasa_oku(*shell_, "drive");
  ASSERT_FALSE(linked);
  EXPECT_TRUE(linked.error().starts_with("Bağlantı bilgisi okunamadı: ")) << linked.error();
  EXPECT_TRUE(linked.error().ends_with("(os error 40)")) << linked.error();
  fs::remove(entry);

  // One byte over kMaxVaultEntryBytes is refused before the entry is opened.
  write_text(entry, std::string(kMaxVaultEntryBytes + 1, 'x'));
  auto large = kasa_oku(*shell_, "drive");
  ASSERT_FALSE(large);
  EXPECT_TRUE(large.error().ends_with("(os error 27)")) << large.error();

  // Writing replaces what held the name, never what a link pointed to.
  fs::remove(entry);
  // The link points at a valid entry, which must survive the write unchanged.
  fs::create_symlink(vault() / "other.bin", entry);
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "yeni"), Result<void>());
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("yeni"));
  EXPECT_EQ(kasa_oku(*shell_, "other"), text(kConnection));
}

TEST_F(VaultTest, AnEntryCopiedOverAnotherDoesNotOpen) {
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "drive-gizli"), Result<void>());
  ASSERT_EQ(kasa_yaz(*shell_, "other", "other-gizli"), Result<void>());
  // The additional data binds the entry's name, so other's bytes under the name drive do not open.
  fs::copy_file(vault() / "other.bin", vault() / "drive.bin", fs::copy_options::overwrite_existing);
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_EQ(kasa_oku(*shell_, "other"), text("other-gizli"));
}

// Entries sealed before the name was bound, in the folder modes of that time, open once
// and are written again: bound to their name, 0600, in a 0700 folder.
TEST_F(VaultTest, OlderEntriesOpenOnceAndAreRenewed) {
  ASSERT_EQ(kasa_yaz(*shell_, "seed", "x"), Result<void>());  // makes the key
  const auto key = file_key();
  // The older form: sealed with the user binding alone as additional data, not bound to the
  // entry's name.
  write_text(vault() / "drive.bin", *vault_seal(key, who(), kConnection));
  fs::permissions(vault() / "drive.bin", fs::perms(0644));
  fs::permissions(vault(), fs::perms(0755));

  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(kConnection));
  const std::string renewed = read_text(vault() / "drive.bin");
  // The renewed entry no longer opens under the old binding, only under the name-bound one.
  EXPECT_EQ(vault_open(key, who(), renewed), std::nullopt);
  EXPECT_EQ(vault_open(key, entry_binding(who(), "drive"), renewed), kConnection);
  EXPECT_EQ(mode_of(vault() / "drive.bin"), 0600);
  EXPECT_EQ(mode_of(vault()), 0700);
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(kConnection));
  // A current entry is not sealed again, so its bytes stay the same.
  EXPECT_EQ(read_text(vault() / "drive.bin"), renewed);  // a current entry is left as it is

  // A current entry left open to others is made private as it is read.
  fs::permissions(vault() / "drive.bin", fs::perms(0644));
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(kConnection));
  EXPECT_EQ(mode_of(vault() / "drive.bin"), 0600);
}

TEST_F(VaultTest, WritesArePrivateWhateverTheUmaskAndTheFileReplaced) {
  fs::create_directories(vault());
  fs::permissions(vault(), fs::perms(0777));
  write_text(vault() / "drive.bin", "eski");
  fs::permissions(vault() / "drive.bin", fs::perms(0666));
  // With umask 0, modes come only from what the code sets.
  const mode_t umask_before = ::umask(0);
  const auto written = kasa_yaz(*shell_, "drive", kConnection);
  ::umask(umask_before);
  ASSERT_EQ(written, Result<void>());
  EXPECT_EQ(mode_of(vault()), 0700);
  EXPECT_EQ(mode_of(vault() / "drive.bin"), 0600);
  EXPECT_EQ(mode_of(key_file()), 0600);
}

TEST_F(VaultTest, ConcurrentFirstUsesAgreeOnOneKey) {
  std::vector<std::future<Result<platform::VaultKey>>> keys;
  for (int i = 0; i < 8; ++i) {
    // Calls the platform function directly, outside the key mutex in vault_keys.cpp, so the
    // function must agree on one key by itself.
    keys.push_back(std::async(std::launch::async, [this] { return platform::create_vault_key_file(folder_ / "config"); }));
  }
  for (auto& made : keys) {
    auto value = made.get();
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(*value, file_key());
  }
  for (const auto& entry : fs::directory_iterator(folder_ / "config")) {
    // No temporary file is left behind by the racing creators.
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(VaultTest, FolderBesideAnOutsideNotesFolder) {
  // With an outside notes folder, the vault sits beside it: the folder's name plus -kasa.
  auto outside = testing::make_shell(folder_, {.outside = {.notes_folder = folder_ / "deneme/notlarA"}});
  EXPECT_EQ(vault_folder(*outside), folder_ / "deneme/notlarA-kasa");
  auto trailing = testing::make_shell(folder_, {.outside = {.notes_folder = folder_ / "deneme/notlarB/"}});
  // A trailing slash on the notes folder gives the same sibling folder.
  EXPECT_EQ(vault_folder(*trailing), folder_ / "deneme/notlarB-kasa");
  EXPECT_EQ(vault_folder(*shell_), vault());

  ASSERT_EQ(kasa_yaz(*outside, "drive", "A"), Result<void>());
  EXPECT_TRUE(fs::exists(folder_ / "deneme/notlarA-kasa/drive.bin"));
  // notlarB's vault is a different folder, so it cannot see notlarA's entry.
  EXPECT_EQ(kasa_oku(*trailing, "drive"), kMissing);  // never shared
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_EQ(kasa_oku(*outside, "drive"), text("A"));
}

TEST_F(VaultTest, ServerModeRefusesEveryCommand) {
  auto server = testing::make_shell(folder_, {.local_mode = false});
  const auto refused = fail(std::string(kServerModeText));
  EXPECT_EQ(kasa_oku(*server, "drive"), refused);
  EXPECT_EQ(kasa_yaz(*server, "drive", "x"), refused);
  EXPECT_EQ(kasa_sil(*server, "drive"), refused);
  EXPECT_EQ(kasa_yaz(*server, "Drive", "x"), refused);  // the mode is checked first
  // No command reached the file system.
  EXPECT_FALSE(fs::exists(vault()));
}

}  // namespace
}  // namespace velinto::commands
