#include "shell/commands/vault.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <future>

#include "shell/commands/vault_cipher.h"
#include "shell/platform/machine_identity.h"
#include "shell/platform/vault_key.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

constexpr std::string_view kServerModeText =
    "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";
const std::string kConnection = R"({"saglayici":"dropbox","yenileme":"şğüİıöç 💩 \u0000"})";

using ReadResult = Result<std::optional<std::string>>;
const ReadResult kMissing{std::optional<std::string>()};
ReadResult text(std::string value) { return ReadResult(std::optional(std::move(value))); }

class VaultTest : public ::testing::Test {
 protected:
  VaultTest() : shell_(testing::make_shell(folder_)) {}

  fs::path vault() const { return folder_ / "config/kasa"; }
  fs::path key_file() const { return folder_ / "config" / platform::kVaultKeyFileName; }

  testing::TempFolder folder_;
  std::unique_ptr<Shell> shell_;
};

TEST_F(VaultTest, WrittenTextReadsBackAndIsSealedOnDisk) {
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_FALSE(fs::exists(vault()));  // reading creates nothing
  EXPECT_FALSE(fs::exists(key_file()));

  ASSERT_EQ(kasa_yaz(*shell_, "drive", kConnection), Result<void>());
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(kConnection));
  const std::string first = read_text(vault() / "drive.bin");
  EXPECT_EQ(first.find("dropbox"), std::string::npos);
  EXPECT_EQ(first.size(), kVaultNonceSize + kConnection.size() + kVaultTagSize);

  // The same text again: a fresh nonce, so other bytes.
  ASSERT_EQ(kasa_yaz(*shell_, "drive", kConnection), Result<void>());
  EXPECT_NE(read_text(vault() / "drive.bin"), first);
  ASSERT_EQ(kasa_yaz(*shell_, "drive", ""), Result<void>());  // replaced
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text(""));

  struct stat info{};
  ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(info.st_size, 32);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(vault())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"drive.bin"});
}

TEST_F(VaultTest, InvalidNamesAreRefusedAndNothingIsWritten) {
  const std::string refused = "Geçersiz kayıt adı.";
  for (const std::string& name : {std::string("Drive"), std::string(), std::string(33, 'a'), std::string("a_b"),
                                  std::string("a.b"), std::string("../x"), std::string("ş")}) {
    EXPECT_EQ(kasa_yaz(*shell_, name, "x"), fail(refused)) << name;
    EXPECT_EQ(kasa_oku(*shell_, name), fail(refused)) << name;
    EXPECT_EQ(kasa_sil(*shell_, name), fail(refused)) << name;
  }
  EXPECT_FALSE(fs::exists(vault()));
  EXPECT_FALSE(fs::exists(key_file()));

  const std::string longest(32, 'z');
  ASSERT_EQ(kasa_yaz(*shell_, longest, "x"), Result<void>());
  ASSERT_EQ(kasa_yaz(*shell_, "a-0", "y"), Result<void>());
  EXPECT_EQ(kasa_oku(*shell_, longest), text("x"));
  EXPECT_EQ(kasa_oku(*shell_, "a-0"), text("y"));
}

// Whatever keeps an entry from opening makes it read as missing, never as an error.
TEST_F(VaultTest, EntriesThatCannotBeOpenedReadAsNull) {
  ASSERT_EQ(kasa_yaz(*shell_, "drive", kConnection), Result<void>());
  const auto key = platform::read_vault_key(folder_ / "config");
  const auto binding = platform::machine_user_binding();
  ASSERT_TRUE(key && binding);
  const std::string sealed = read_text(vault() / "drive.bin");
  std::string flipped = sealed;
  flipped[kVaultNonceSize] ^= 1;
  platform::VaultKey other_key = *key;
  other_key[0] ^= 0x80;

  const std::pair<const char*, std::string> cases[] = {
      {"random bytes", "\x13\x37 not a sealed entry at all, just bytes \xff\xfe"},
      {"empty file", ""},
      {"shorter than nonce and tag", sealed.substr(0, kVaultNonceSize + kVaultTagSize - 1)},
      {"one bit changed", flipped},
      {"another machine", *vault_seal(*key, "0123456789abcdef0123456789abcdef:" + std::to_string(::getuid()), "x")},
      {"another user", *vault_seal(*key, binding->substr(0, binding->find(':')) + ":" +
                                             std::to_string(::getuid() + 1), "x")},
      {"another key", *vault_seal(other_key, *binding, "x")},
      {"not UTF-8", *vault_seal(*key, *binding, "\xc3\x28")},
  };
  for (const auto& [label, bytes] : cases) {
    write_text(vault() / "drive.bin", bytes);
    EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing) << label;
  }
  write_text(vault() / "drive.bin", *vault_seal(*key, *binding, "açık"));  // the control
  EXPECT_EQ(kasa_oku(*shell_, "drive"), text("açık"));

  // Without the key file nothing opens, and reading does not make a new key.
  fs::remove(key_file());
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
  EXPECT_FALSE(fs::exists(key_file()));
}

TEST_F(VaultTest, DeleteRemovesTheEntryAndAMissingOneIsFine) {
  EXPECT_EQ(kasa_sil(*shell_, "drive"), Result<void>());
  ASSERT_EQ(kasa_yaz(*shell_, "drive", "x"), Result<void>());
  EXPECT_EQ(kasa_sil(*shell_, "drive"), Result<void>());
  EXPECT_FALSE(fs::exists(vault() / "drive.bin"));
  EXPECT_TRUE(fs::is_directory(vault()));
  EXPECT_EQ(kasa_oku(*shell_, "drive"), kMissing);
}

TEST_F(VaultTest, FileSystemFailuresHaveTheirTexts) {
  // The entry's name taken by a folder that is not empty: reading and deleting fail.
  fs::create_directories(vault() / "drive.bin/x");
  auto read = kasa_oku(*shell_, "drive");
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().starts_with("Bağlantı bilgisi okunamadı: ")) << read.error();
  EXPECT_TRUE(read.error().ends_with("(os error 21)")) << read.error();
  auto removed = kasa_sil(*shell_, "drive");
  ASSERT_FALSE(removed);
  EXPECT_TRUE(removed.error().starts_with("Bağlantı bilgisi silinemedi: ")) << removed.error();

  // The vault folder's name taken by a file: writing fails and leaves it alone.
  fs::remove_all(vault());
  write_text(vault(), "dosya");
  auto written = kasa_yaz(*shell_, "drive", "x");
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().starts_with("Bağlantı bilgisi kaydedilemedi: ")) << written.error();
  EXPECT_EQ(read_text(vault()), "dosya");
}

TEST_F(VaultTest, ABrokenKeyFileIsNeitherUsedNorReplaced) {
  write_text(key_file(), "too short");
  EXPECT_EQ(kasa_yaz(*shell_, "drive", "x"), fail("Bağlantı bilgisi şifrelenemedi."));
  EXPECT_EQ(read_text(key_file()), "too short");
  EXPECT_FALSE(fs::exists(vault() / "drive.bin"));
}

TEST_F(VaultTest, ConcurrentFirstUsesAgreeOnOneKey) {
  std::vector<std::future<Result<platform::VaultKey>>> keys;
  for (int i = 0; i < 8; ++i) {
    keys.push_back(std::async(std::launch::async, [this] { return platform::load_or_create_vault_key(folder_ / "config"); }));
  }
  const auto on_disk = [this] { return platform::read_vault_key(folder_ / "config"); };
  for (auto& key : keys) {
    auto value = key.get();
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(*value, on_disk().value());
  }
  for (const auto& entry : fs::directory_iterator(folder_ / "config")) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(VaultTest, FolderBesideAnOutsideNotesFolder) {
  auto outside = testing::make_shell(folder_, {.outside = {.notes_folder = folder_ / "deneme/notlarA"}});
  EXPECT_EQ(vault_folder(*outside), folder_ / "deneme/notlarA-kasa");
  auto trailing = testing::make_shell(folder_, {.outside = {.notes_folder = folder_ / "deneme/notlarB/"}});
  EXPECT_EQ(vault_folder(*trailing), folder_ / "deneme/notlarB-kasa");
  EXPECT_EQ(vault_folder(*shell_), vault());

  ASSERT_EQ(kasa_yaz(*outside, "drive", "A"), Result<void>());
  EXPECT_TRUE(fs::exists(folder_ / "deneme/notlarA-kasa/drive.bin"));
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
  EXPECT_FALSE(fs::exists(vault()));
}

}  // namespace
}  // namespace velinto::commands
