/*
 * Exercises choosing, switching and opening the notes folder in a temp folder, with fake dialogs
 * standing in for the desktop. The fixture's default notes folder is current(); settings are
 * written to config/ayarlar.json under the temp folder. Proposal tests check which target each
 * picked folder yields and that picking changes nothing. Switching tests check what is copied and
 * what is left out, how the setting is stored or cleared, and that a refusal or failed copy leaves
 * the folder in use unchanged. Further tests cover nesting refusals (also through a link),
 * non-regular entries, outside configuration and server mode.
 */
#include "shell/commands/folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/testing/fake_file_dialogs.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using velinto::testing::FakeFileDialogs;
using velinto::testing::make_shell;
using velinto::testing::read_text;
using velinto::testing::ShellOptions;
using velinto::testing::TempFolder;
using velinto::testing::write_text;
namespace fs = std::filesystem;

const std::string kOutsideText = "Notlar klasörü bu açılışta dışarıdan verildi; buradan değiştirilemez.";

class FolderTest : public ::testing::Test {
 protected:
  // use() swaps in another shell and points it at the same fake dialogs.
  FolderTest() { use(make_shell(folder_)); }
  void use(std::unique_ptr<Shell> shell) {
    shell_ = std::move(shell);
    shell_->dialogs = &dialogs_;
  }
  // The folder the default shell resolves to; later tests compare notes_folder() with it.
  fs::path current() const { return folder_ / "Belgeler/Velinto"; }
  FolderProposal pick(const fs::path& picked) {
    dialogs_.answer = picked;
    auto proposal = depo_klasor_sec(*shell_);
    EXPECT_TRUE(proposal.has_value()) << proposal.error();
    EXPECT_TRUE(proposal && proposal->has_value());
    // A failed proposal gives a blank one, so a table loop records the failure and keeps going.
    return proposal && *proposal ? **proposal : FolderProposal{};
  }

  TempFolder folder_;
  FakeFileDialogs dialogs_;
  std::unique_ptr<Shell> shell_;
};

// bos is empty, so it is kept; notlu holds the marker; dolu holds a photo, so it gets a Velinto
// subfolder. dolu2 likewise, but its Velinto subfolder already has the marker. VELINTO matches the
// default name without case; yok does not exist, so it cannot be listed.
TEST_F(FolderTest, ProposalTargets) {
  fs::create_directories(folder_ / "bos");
  write_text(folder_ / "notlu/kavrak.json", "{}");
  write_text(folder_ / "dolu/tatil.jpg", "x");
  write_text(folder_ / "dolu2/tatil.jpg", "x");
  write_text(folder_ / "dolu2/Velinto/kavrak.json", "{}");
  fs::create_directories(folder_ / "baska/VELINTO");

  struct Case {
    fs::path picked;
    fs::path target;
    bool not_var;
  } cases[] = {
      {folder_ / "bos", folder_ / "bos", false},
      {folder_ / "notlu", folder_ / "notlu", true},
      {folder_ / "dolu", folder_ / "dolu/Velinto", false},
      {folder_ / "dolu2", folder_ / "dolu2/Velinto", true},
      {folder_ / "baska/VELINTO", folder_ / "baska/VELINTO", false},
      {folder_ / "yok", folder_ / "yok/Velinto", false},  // cannot be listed: not taken for empty
  };
  for (const auto& c : cases) {
    FolderProposal p = pick(c.picked);
    EXPECT_EQ(p.klasor, c.target.string()) << c.picked;
    EXPECT_EQ(p.not_var, c.not_var) << c.picked;
    EXPECT_FALSE(p.ayni) << c.picked;
  }
  EXPECT_EQ(dialogs_.titles.back(), "Notların duracağı klasörü seç");
  // The dialog starts in the parent of the folder in use.
  EXPECT_EQ(dialogs_.last_start, folder_ / "Belgeler");
  // Nothing changed.
  EXPECT_FALSE(fs::exists(folder_ / "dolu/Velinto"));
  EXPECT_FALSE(fs::exists(folder_ / "config/ayarlar.json"));
}

TEST_F(FolderTest, PickingTheFolderInUse) {
  write_text(current() / "kavrak.json", "{}");
  // Picking the folder in use proposes it with both flags set.
  FolderProposal p = pick(current());
  EXPECT_TRUE(p.ayni);
  EXPECT_TRUE(p.not_var);
}

TEST_F(FolderTest, CancelAnswersNull) {
  dialogs_.answer.reset();
  auto proposal = depo_klasor_sec(*shell_);
  ASSERT_TRUE(proposal.has_value());
  EXPECT_FALSE(proposal->has_value());
}

// Nine files are written; only the seven under the top folders or named as root files belong to
// the notes.
TEST_F(FolderTest, ChangeCopiesTheNotesAndNothingElse) {
  for (const char* file : {"agac/d1.yjs", "sayfalar/p1/d1.yjs", "gecmis/p1/1-d1.yjs", "resimler/a.png",
                           "esitleme/d1.json", "BENIOKU.txt", "kavrak.json", "baska/x.txt", "notlar.txt"}) {
    write_text(current() / file, file);
  }
  const fs::path target = folder_ / "Bulut/Velinto";
  // Padding of spaces and a tab is trimmed away before the path is used.
  auto info = depo_klasor_degistir(*shell_, "  " + target.string() + "\t");
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->klasor, target.string());
  // varsayilan is false because the target is not the default folder.
  EXPECT_FALSE(info->varsayilan);
  for (const char* file : {"agac/d1.yjs", "sayfalar/p1/d1.yjs", "gecmis/p1/1-d1.yjs", "resimler/a.png",
                           "esitleme/d1.json", "BENIOKU.txt", "kavrak.json"}) {
    EXPECT_EQ(read_text(target / file), file);
  }
  EXPECT_FALSE(fs::exists(target / "baska"));
  EXPECT_FALSE(fs::exists(target / "notlar.txt"));
  EXPECT_TRUE(fs::exists(current() / "agac/d1.yjs")) << "the old folder is left as it was";
  EXPECT_EQ(shell_->settings.snapshot().notes_dir, target.string());
  EXPECT_EQ(shell_->notes_folder(), target);
}

TEST_F(FolderTest, ChangeToAFolderWithNotesCopiesNothing) {
  write_text(current() / "agac/eski.yjs", "x");
  const fs::path target = folder_ / "Ortak";
  // The target already has the marker, so nothing is copied and its own marker file is left as it
  // was.
  write_text(target / "kavrak.json", "{\"var\": true}");
  ASSERT_TRUE(depo_klasor_degistir(*shell_, target.string()).has_value());
  EXPECT_FALSE(fs::exists(target / "agac"));
  EXPECT_EQ(read_text(target / "kavrak.json"), "{\"var\": true}");
  EXPECT_EQ(shell_->notes_folder(), target);
}

TEST_F(FolderTest, ChangeBackToTheDefaultRemovesTheSetting) {
  // Starts with the notes already moved to Ortak; switching back to the default must remove
  // notesDir from the settings file.
  use(make_shell(folder_, {.settings = {.close_to_tray = false, .notes_dir = (folder_ / "Ortak").string()}}));
  write_text(folder_ / "Ortak/kavrak.json", "{}");
  auto info = depo_klasor_degistir(*shell_, current().string());
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_TRUE(info->varsayilan);
  EXPECT_FALSE(shell_->settings.snapshot().notes_dir.has_value());
  EXPECT_EQ(read_text(folder_ / "config/ayarlar.json").find("notesDir"), std::string::npos);
}

TEST_F(FolderTest, ChangeRejections) {
  // A relative path is refused and nothing is created relative to the working directory.
  auto relative = depo_klasor_degistir(*shell_, "notlar");
  EXPECT_EQ(relative.error(), "Klasörün tam yolu gerekli.");
  EXPECT_FALSE(fs::exists("notlar"));

  write_text(folder_ / "dosya", "x");
  // A file stands where a parent folder is needed, so creating the target fails and the setting
  // stays unset.
  auto blocked = depo_klasor_degistir(*shell_, (folder_ / "dosya/alt").string());
  EXPECT_TRUE(blocked.error().starts_with("Klasör açılamadı: ")) << blocked.error();
  EXPECT_FALSE(shell_->settings.snapshot().notes_dir.has_value());
}

TEST_F(FolderTest, FailedCopyLeavesTheFolderInUse) {
  write_text(current() / "agac/d1.yjs", "x");
  const fs::path target = folder_ / "Hedef";
  // A file named agac in the target blocks copying the agac folder. Because the setting is saved
  // last, the folder in use stays the old one.
  write_text(target / "agac", "a file where the copy needs a folder");
  auto info = depo_klasor_degistir(*shell_, target.string());
  ASSERT_FALSE(info.has_value());
  EXPECT_TRUE(info.error().starts_with("Notlar yeni klasöre kopyalanamadı: ")) << info.error();
  EXPECT_EQ(shell_->notes_folder(), current());
}

// A copy into the folder itself would copy what it has just copied, without end; a copy
// into a folder that holds the notes folder mixes the two. Both are refused, in the
// choice and in the change, and nothing is created.
TEST_F(FolderTest, MovingIntoItselfOrIntoAFolderHoldingItIsRefused) {
  const std::string refused =
      "Notlar klasörü kendi içindeki bir klasöre ya da onu içeren bir klasöre taşınamaz; başka bir klasör seç.";
  write_text(current() / "kavrak.json", "{}");
  write_text(current() / "agac/d1.yjs", "x");
  write_text(current() / "resimler/tatil.png", "x");  // not empty, without notes: the target is a subfolder
  // A link to the notes folder, used to reach inside it by another path.
  fs::create_directory_symlink(current(), folder_ / "kisayol");
  struct Case {
    fs::path picked;  // also given to the change as it stands
    bool choice_refused;
    bool change_refused;
  } cases[] = {
      {current() / "agac", true, true},
      {current() / "yeni/alt", true, true},
      {current() / "resimler", true, true},  // proposes resimler/Velinto, inside
      {current() / ".." / "Velinto" / "x", true, true},
      {folder_ / "kisayol/x", true, true},  // through a link
      // Picking the folder holding the notes proposes the notes folder itself (not
      // empty, without a marker: its Velinto subfolder); naming it in the change is refused.
      {folder_ / "Belgeler", false, true},
      {folder_.path(), false, true},
      {current(), false, false},  // the same folder: nothing to move
      {folder_ / "Belgeler/Velinto2", false, false},
      {folder_ / "Bulut", false, false},
  };
  // Each case is offered to the picker first. Only the change cases that must be refused are run,
  // and those check that no folder appears on disk.
  for (const auto& c : cases) {
    dialogs_.answer = c.picked;
    auto proposal = depo_klasor_sec(*shell_);
    // Belgeler and the temp root are not refused as choices: the first proposes Belgeler/Velinto,
    // the folder in use, and the root proposes a sibling Velinto.
    EXPECT_EQ(!proposal.has_value(), c.choice_refused) << c.picked;
    if (!proposal) {
      EXPECT_EQ(proposal.error(), refused) << c.picked;
    }
    if (!c.change_refused) continue;
    // Recorded before the change so the check after it shows the refusal created nothing.
    const bool existed = fs::exists(c.picked);
    auto changed = depo_klasor_degistir(*shell_, c.picked.string());
    ASSERT_FALSE(changed.has_value()) << c.picked;
    EXPECT_EQ(changed.error(), refused) << c.picked;
    EXPECT_EQ(fs::exists(c.picked), existed) << c.picked;
  }
  // Neither a refused subfolder nor a recursive copy appeared, and no setting was written.
  EXPECT_FALSE(fs::exists(current() / "yeni"));
  EXPECT_FALSE(fs::exists(current() / "agac/agac"));
  EXPECT_EQ(shell_->notes_folder(), current());
  EXPECT_FALSE(fs::exists(folder_ / "config/ayarlar.json"));
}

// Links in the folder being moved are not followed: what they point to may be anywhere.
// FIFOs, which would block the copy, are left out too.
TEST_F(FolderTest, CopyTakesRealFoldersAndRegularFilesOnly) {
  write_text(current() / "sayfalar/p1/d1.yjs", "x");
  write_text(folder_ / "disarisi/gizli.txt", "gizli");
  // Two links to folders and two links to files, one of them standing in for the kavrak.json root
  // file.
  fs::create_directory_symlink(folder_ / "disarisi", current() / "sayfalar/p2");
  fs::create_symlink(folder_ / "disarisi/gizli.txt", current() / "sayfalar/p1/d2.yjs");
  fs::create_directory_symlink(folder_ / "disarisi", current() / "gecmis");
  fs::create_symlink(folder_ / "disarisi/gizli.txt", current() / "kavrak.json");
  // A FIFO is not regular, so it is skipped without being opened; opening it for reading could
  // block the copy.
  ASSERT_EQ(::mkfifo((current() / "sayfalar/p1/kanal.yjs").c_str(), 0600), 0);

  const fs::path target = folder_ / "Bulut/Velinto";
  auto info = depo_klasor_degistir(*shell_, target.string());
  ASSERT_TRUE(info.has_value()) << info.error();
  std::vector<std::string> copied;
  // The iterator does not follow folder links, so it lists what was really created in the target.
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    copied.push_back(fs::relative(entry.path(), target).string());
  }
  std::ranges::sort(copied);
  // Only the real folder chain and the regular file arrive; every link and the FIFO are left out.
  EXPECT_EQ(copied, (std::vector<std::string>{"sayfalar", "sayfalar/p1", "sayfalar/p1/d1.yjs"}));
}

// A folder given from outside locks picking and switching before any dialog is shown, but it can
// still be created and opened.
TEST_F(FolderTest, OutsideFolderLocksChoosingAndChanging) {
  OutsideConfig outside;
  outside.notes_folder = folder_ / "disaridan";
  use(make_shell(folder_, {.outside = outside}));
  EXPECT_EQ(depo_klasor_sec(*shell_).error(), kOutsideText);
  EXPECT_EQ(depo_klasor_degistir(*shell_, (folder_ / "x").string()).error(), kOutsideText);
  EXPECT_TRUE(dialogs_.titles.empty());
  ASSERT_TRUE(depo_klasoru_ac(*shell_).has_value());
  EXPECT_EQ(dialogs_.opened, std::vector<fs::path>{folder_ / "disaridan"});
  EXPECT_TRUE(fs::is_directory(folder_ / "disaridan"));
}

TEST_F(FolderTest, OpenFailureIsReported) {
  // The opener's error text is passed through after the fixed prefix.
  dialogs_.open_result = fail("no handler (os error 1)");
  EXPECT_EQ(depo_klasoru_ac(*shell_).error(), "Klasör açılamadı: no handler (os error 1)");
}

// Server mode refuses all three commands with the same text.
TEST_F(FolderTest, ServerModeRefuses) {
  use(make_shell(folder_, {.local_mode = false}));
  const std::string text = "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";
  EXPECT_EQ(depo_klasor_sec(*shell_).error(), text);
  EXPECT_EQ(depo_klasor_degistir(*shell_, "/x").error(), text);
  EXPECT_EQ(depo_klasoru_ac(*shell_).error(), text);
}

}  // namespace
}  // namespace velinto::commands
