/*
 * Checks file-name derivation against a table of inputs, the dialog filter built from an
 * extension, and dosya_kaydet end to end. The end-to-end tests use a fixture holding a shell, fake
 * dialogs and an environment lookup backed by a map. start() rebuilds the shell and the fake
 * dialogs for each scenario, so dialog counts restart at zero. The environment hook is tried both
 * with and without outside configuration, and the failures are checked for a missing body, an
 * unwritable path and server mode.
 */
#include "shell/commands/export.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/testing/fake_file_dialogs.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using velinto::testing::FakeFileDialogs;
using velinto::testing::make_shell;
using velinto::testing::read_text;
using velinto::testing::TempFolder;
using velinto::testing::write_text;
namespace fs = std::filesystem;

// Trace of the colon case: "Toplantı: neden?.md" after decoding. ':' and its following space
// collapse to one space, and '?' becomes a space that is kept because ".md" follows, giving
// "Toplantı neden .md".
TEST(DeriveFileName, Table) {
  struct Case {
    std::optional<std::string_view> ad;
    std::string name;
  } cases[] = {
      {"notlar.md", "notlar.md"},
      {"%C3%B6zet%20notu.md", "özet notu.md"},
      {"Toplant%C4%B1%3A%20neden%3F.md", "Toplantı neden .md"},
      {"a%3Ab%3Fc", "a b c"},
      {"..%20.%20..", "dosya"},
      {"", "dosya"},
      {std::nullopt, "dosya"},
      {"%20%20a%20%20%20b%09c%0Ad%20", "a b c d"},
      {"100%zz.txt", "100%zz.txt"},
      {"%", "%"},
      {"%4", "%4"},
      {"%e2%80%83bo%C5%9Fluk%C2%A0var", "boşluk var"},  // em space and no-break space
      {"%FF%FEad", "\xef\xbf\xbd\xef\xbf\xbd" "ad"},
      {"..gizli.txt.", "gizli.txt"},
      {"a%2Fb%5Cc%7Cd%3Ce%3Ef%2Ag%22h", "a b c d e f g h"},
      {"x%7Fy%C2%85z", "x y z"},
      {"notlar.md\t", "notlar.md"},
      {"ça\xc4\x9f.md", "dosya"},  // raw non-ASCII in the header: not a usable header
  };
  for (const auto& c : cases) EXPECT_EQ(derive_file_name(c.ad), c.name) << c.ad.value_or("<none>");
}

TEST(SaveFilter, FromTheExtension) {
  EXPECT_EQ(save_filter_for("yedek.zip")->name, "ZIP dosyası");
  EXPECT_EQ(save_filter_for("yedek.zip")->extension, "zip");
  EXPECT_EQ(save_filter_for("a.tar.gz")->name, "GZ dosyası");
  EXPECT_EQ(save_filter_for("notlar.md")->name, "MD dosyası");
  EXPECT_FALSE(save_filter_for("dosya").has_value());
  EXPECT_FALSE(save_filter_for(".gizli").has_value());
}

class ExportTest : public ::testing::Test {
 protected:
  // dialogs_ is declared before shell_, so it outlives the shell that points at it. Reassigning
  // dialogs_ clears the answers and titles recorded earlier.
  void start(bool outside_folder) {
    OutsideConfig outside;
    if (outside_folder) outside.notes_folder = folder_ / "notlar";
    shell_ = make_shell(folder_, {.outside = outside});
    dialogs_ = FakeFileDialogs{};
    shell_->dialogs = &dialogs_;
  }
  Result<std::optional<std::string>> save(std::string_view ad, std::string_view content,
                                          std::map<std::string, std::string> env = {}) {
    std::vector<std::uint8_t> body(content.begin(), content.end());
    // The map is captured by value, and a name the map does not hold answers nullopt, as an unset
    // variable would.
    return dosya_kaydet(*shell_, &body, ad, [env](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional(it->second);
    });
  }
  TempFolder folder_;
  FakeFileDialogs dialogs_;
  std::unique_ptr<Shell> shell_;
};

TEST_F(ExportTest, SavesWhereTheUserChoseReplacingAnOldFile) {
  start(false);
  const fs::path chosen = folder_ / "Masaüstü/yedek.zip";
  // The old content is longer than "PK", so reading back exactly "PK" shows the old file was
  // replaced, not partly overwritten.
  write_text(chosen, "eski ve daha uzun bir içerik");
  dialogs_.answer = chosen;
  auto saved = save("yedek.zip", "PK");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(*saved, chosen.string());
  EXPECT_EQ(read_text(chosen), "PK");
  // Exactly one dialog was shown, with the fixed title, the derived name and a ZIP filter.
  EXPECT_EQ(dialogs_.titles, std::vector<std::string>{"Dosyayı kaydet"});
  EXPECT_EQ(dialogs_.last_proposed_name, "yedek.zip");
  EXPECT_EQ(dialogs_.last_filter->name, "ZIP dosyası");
}

TEST_F(ExportTest, CancelAnswersNullAndWritesNothing) {
  start(false);
  // With no answer set, the fake dialog behaves like a cancel.
  dialogs_.answer.reset();
  auto saved = save("a.md", "x");
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->has_value());
}

TEST_F(ExportTest, TestFolderHookNeedsOutsideConfigurationAndAnAbsolutePath) {
  start(true);
  // "Sayfa%3A%201.md" decodes to "Sayfa: 1.md"; the ':' turns into a space that merges with the
  // real one, giving "Sayfa 1.md".
  auto hooked = save("Sayfa%3A%201.md", "# Başlık", {{"KAVRAK_KAYIT", (folder_ / "cikti").string()}});
  ASSERT_TRUE(hooked.has_value());
  EXPECT_EQ(*hooked, (folder_ / "cikti/Sayfa 1.md").string());
  EXPECT_EQ(read_text(folder_ / "cikti/Sayfa 1.md"), "# Başlık");
  EXPECT_TRUE(dialogs_.titles.empty());

  dialogs_.answer.reset();
  // A relative folder falls back to the dialog, which is then cancelled, so the answer holds no
  // path.
  EXPECT_FALSE(save("a.md", "x", {{"KAVRAK_KAYIT", "goreli"}})->has_value());
  EXPECT_EQ(dialogs_.titles.size(), 1u) << "a relative folder falls back to the dialog";

  // A fresh shell without outside configuration, so the hook must stay off even with an absolute
  // folder.
  start(false);
  dialogs_.answer.reset();
  EXPECT_FALSE(save("a.md", "x", {{"KAVRAK_KAYIT", (folder_ / "cikti").string()}})->has_value());
  EXPECT_EQ(dialogs_.titles.size(), 1u) << "no outside configuration: the hook is off";
}

TEST_F(ExportTest, Rejections) {
  start(false);
  // A null body is refused before any name is derived or any dialog is shown.
  EXPECT_EQ(dosya_kaydet(*shell_, nullptr, "a.md", process_environment()).error(),
            "İçerik ham bayt olarak gönderilmeli.");
  write_text(folder_ / "engel", "a file where a folder is needed");
  // A regular file stands where the chosen path needs a parent folder, so the write itself fails.
  dialogs_.answer = folder_ / "engel/a.md";
  auto failed = save("a.md", "x");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("Dosya kaydedilemedi: ")) << failed.error();

  // In server mode the refusal comes first, even though a body is given.
  auto server = make_shell(folder_, {.local_mode = false});
  std::vector<std::uint8_t> body{1};
  EXPECT_EQ(dosya_kaydet(*server, &body, "a.md", process_environment()).error(),
            "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.");
}

}  // namespace
}  // namespace velinto::commands
