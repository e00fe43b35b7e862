/*
 * Tests the notes-folder commands against a temporary folder: listing depth and skipping rules,
 * refusal to follow links on any path, write and read rejections, the size limit on both sides,
 * server mode, and the device id kept in the settings. `StoreTest` builds a shell whose outside
 * notes folder is `notes_` inside a `TempFolder`, and never creates that folder itself, so each
 * test decides what exists. `DeviceIdTest` builds shells with no outside folder, so the default
 * `Belgeler/Velinto` under the temp folder is used. Expected paths are compared sorted, so listing
 * order never matters.
 */
#include "shell/commands/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

#include "shell/beneath.h"
#include "shell/read_file.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::commands {
namespace {

using velinto::testing::make_shell;
using velinto::testing::read_text;
using velinto::testing::ShellOptions;
using velinto::testing::TempFolder;
using velinto::testing::write_text;
namespace fs = std::filesystem;

// `depo_yaz` takes the body as a byte vector, so each test turns its text into one here.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Each test gets a fresh temp folder and shell; the notes folder is not created here, which is
// what lets the missing-folder cases see it absent.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    OutsideConfig outside;
    outside.notes_folder = notes_;
    shell_ = make_shell(folder_, {.outside = outside});
  }
  // Sorting makes the comparison independent of directory order; a failed listing is reported
  // through `EXPECT_TRUE` and then counts as an empty one.
  std::vector<std::string> listed(std::string_view dizin, bool derin) {
    auto entries = depo_listele(*shell_, dizin, derin);
    EXPECT_TRUE(entries.has_value()) << entries.error();
    std::vector<std::string> paths;
    if (entries) for (const auto& e : *entries) paths.push_back(e.yol);
    std::ranges::sort(paths);
    return paths;
  }

  TempFolder folder_;
  // Declared after `folder_`, so it is initialised from an already built temp folder; swapping the
  // two declarations would read `folder_` before it exists.
  fs::path notes_ = folder_ / "notlar";
  std::unique_ptr<Shell> shell_;
};

// Half of these must not be listed: a ".tmp" name, names that fail the segment rule (`con.yjs`,
// `Nul`, `.gizli`, `a b.yjs`), and `sayfalar/p1/sub/x.yjs`, which lies below the deepest level the
// listing reaches.
TEST_F(StoreTest, DeepListingFollowsTheDepthRulesAndSkipsWhatIsNotNotes) {
  for (const char* file : {"sayfalar/p1/d1.yjs", "sayfalar/p1/sub/x.yjs", "agac/d1.yjs.ab12cd.tmp", "agac/d2.yjs",
                           "kavrak.json", "baska/z.txt", "baska/ic/derin.txt", "agac/con.yjs", "agac/Nul",
                           "agac/.gizli", "sayfalar/p1/a b.yjs"}) {
    write_text(notes_ / file, "x");
  }
  EXPECT_EQ(listed("", true), (std::vector<std::string>{"agac/d2.yjs", "baska/ic/derin.txt", "baska/z.txt",
                                                        "kavrak.json", "sayfalar/p1/d1.yjs"}));
  // Without `derin`, only files sitting directly in the root are listed.
  EXPECT_EQ(listed("", false), std::vector<std::string>{"kavrak.json"});
  EXPECT_EQ(listed("sayfalar", true), std::vector<std::string>{"sayfalar/p1/d1.yjs"});
  // `sayfalar` holds only sub-folders, so a shallow listing of it is empty.
  EXPECT_EQ(listed("sayfalar", false), std::vector<std::string>{});
  // With two segments `dizin` gets no descent even when `derin` is set, so `sub/x.yjs` stays out.
  EXPECT_EQ(listed("sayfalar/p1", true), std::vector<std::string>{"sayfalar/p1/d1.yjs"});
}

// A folder link leading outside and a file link are both left out, and nothing behind them is
// listed.
TEST_F(StoreTest, LinksAreNeitherListedNorFollowed) {
  write_text(folder_ / "disarisi/gizli.yjs", "secret");
  write_text(notes_ / "agac/d1.yjs", "x");
  fs::create_directory_symlink(folder_ / "disarisi", notes_ / "sayfalar");
  fs::create_symlink(folder_ / "disarisi/gizli.yjs", notes_ / "agac/link.yjs");
  EXPECT_EQ(listed("", true), std::vector<std::string>{"agac/d1.yjs"});
}

TEST_F(StoreTest, MissingOrInvalidFolders) {
  EXPECT_EQ(listed("gecmis", true), std::vector<std::string>{});
  EXPECT_EQ(listed("", true), std::vector<std::string>{});  // the notes folder itself is missing
  // A one-segment folder such as "x", and a path with a trailing "/", are refused rather than
  // listed as empty.
  EXPECT_EQ(depo_listele(*shell_, "x", true).error(), "Geçersiz yol: x");
  EXPECT_EQ(depo_listele(*shell_, "agac/", true).error(), "Geçersiz yol: agac/");
}

// The entry `depo_yaz` returns must equal what a later listing reports, time included, so callers
// can trust it without listing again.
TEST_F(StoreTest, WriteAnswersWhatALaterListingReports) {
  auto body = bytes("resim verisi");
  auto written = depo_yaz(*shell_, &body, "resimler/x.png");
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(written->yol, "resimler/x.png");
  // "resim verisi" is 12 bytes.
  EXPECT_EQ(written->boyut, 12u);
  auto entries = depo_listele(*shell_, "resimler", false);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0], *written);
  // Checks that `degisim` counts milliseconds: the same moment counted in seconds would fall far
  // below this bound.
  EXPECT_GT(written->degisim, 1'600'000'000'000u);

  auto read = depo_oku(*shell_, "resimler/x.png");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, "resim verisi");
}

// -5000 s lies before 1970 and must give 0; 1'700'000'000 s plus 123'999'999 ns must give
// 1'700'000'000'123 ms, so the nanoseconds are cut off, not rounded up to ...124.
TEST_F(StoreTest, ListingTimesAreWholeMillisecondsAndZeroBefore1970) {
  write_text(notes_ / "agac/eski.yjs", "x");
  write_text(notes_ / "agac/yeni.yjs", "x");
  timespec old_times[2] = {{-5000, 0}, {-5000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (notes_ / "agac/eski.yjs").c_str(), old_times, 0), 0);
  timespec new_times[2] = {{1'700'000'000, 123'999'999}, {1'700'000'000, 123'999'999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (notes_ / "agac/yeni.yjs").c_str(), new_times, 0), 0);
  auto entries = depo_listele(*shell_, "agac", false);
  ASSERT_TRUE(entries.has_value());
  for (const auto& e : *entries) {
    EXPECT_EQ(e.degisim, e.yol == "agac/eski.yjs" ? 0u : 1'700'000'000'123u) << e.yol;
  }
}

// A missing raw body is refused before the path is checked; a header that is absent, non-ASCII or
// holds a control character counts as no path at all, while a well-formed but disallowed path is
// named in the error.
TEST_F(StoreTest, WriteRejections) {
  struct Case {
    std::optional<std::string_view> yol;
    bool raw;
    std::string error;
  } cases[] = {
      {"agac/a.yjs", false, "İçerik ham bayt olarak gönderilmeli."},
      {std::nullopt, true, "Yol belirtilmedi."},
      {"agac/çiçek.yjs", true, "Yol belirtilmedi."},
      {"agac/a\n", true, "Yol belirtilmedi."},
      {"agac", true, "Geçersiz yol: agac"},
      {"agac/a/b/c", true, "Geçersiz yol: agac/a/b/c"},
      {"", true, "Geçersiz yol: "},
      {"agac/con.yjs", true, "Geçersiz yol: agac/con.yjs"},
      {"../disari.yjs", true, "Geçersiz yol: ../disari.yjs"},
  };
  for (const auto& c : cases) {
    auto body = bytes("x");
    auto written = depo_yaz(*shell_, c.raw ? &body : nullptr, c.yol);
    ASSERT_FALSE(written.has_value()) << c.yol.value_or("<none>");
    EXPECT_EQ(written.error(), c.error);
  }
  // No rejected write creates the notes folder, so every check runs before anything is made on
  // disk.
  EXPECT_FALSE(fs::exists(notes_));
}

// A file standing where the folder `agac` belongs makes the write fail, and the error carries the
// system error number.
TEST_F(StoreTest, WriteFailureNamesTheSystemError) {
  write_text(notes_ / "agac", "a file where the folder should be");
  auto body = bytes("x");
  auto written = depo_yaz(*shell_, &body, "agac/a.yjs");
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(std::regex_match(written.error(), std::regex("Dosya yazılamadı: .+ \\(os error \\d+\\)")))
      << written.error();
}

// A missing file and a plain file lying on the way to it both give "yok"; a folder in the file's
// place gives EISDIR, which is 21 on Linux.
TEST_F(StoreTest, ReadRejections) {
  fs::create_directories(notes_ / "agac");
  EXPECT_EQ(depo_oku(*shell_, "kavrak.json").error(), "yok");
  EXPECT_EQ(depo_oku(*shell_, "sayfalar/p1/d1.yjs").error(), "yok");
  write_text(notes_ / "sayfalar/p1", "a file on the way");
  EXPECT_EQ(depo_oku(*shell_, "sayfalar/p1/d1.yjs").error(), "yok");
  EXPECT_TRUE(std::regex_match(depo_oku(*shell_, "agac").error(),
                               std::regex("Dosya okunamadı: .+ \\(os error 21\\)")));
  EXPECT_EQ(depo_oku(*shell_, "sayfalar/p1/con.yjs").error(), "Geçersiz yol: sayfalar/p1/con.yjs");
}

// Deleting `p1` removes its files and the link `ic` inside it; deleting `p2` removes only the
// link; the shared target `kalsin.txt` must survive both.
TEST_F(StoreTest, DeleteFoldersFilesAndLinksButNeverLinkTargets) {
  write_text(notes_ / "sayfalar/p1/d1.yjs", "x");
  write_text(notes_ / "sayfalar/p1/d2.yjs", "x");
  write_text(folder_ / "disarisi/kalsin.txt", "keep");
  fs::create_directory_symlink(folder_ / "disarisi", notes_ / "sayfalar/p2");
  fs::create_directory_symlink(folder_ / "disarisi", notes_ / "sayfalar/p1/ic");

  EXPECT_TRUE(depo_sil(*shell_, "sayfalar/p1").has_value());
  EXPECT_FALSE(fs::exists(notes_ / "sayfalar/p1"));
  EXPECT_TRUE(depo_sil(*shell_, "sayfalar/p2").has_value());
  EXPECT_FALSE(fs::is_symlink(notes_ / "sayfalar/p2"));
  EXPECT_EQ(read_text(folder_ / "disarisi/kalsin.txt"), "keep");

  // A missing entry is no error, but a root file or a one-segment path is refused for deletion.
  EXPECT_TRUE(depo_sil(*shell_, "gecmis/p9").has_value());
  EXPECT_EQ(depo_sil(*shell_, "BENIOKU.txt").error(), "Geçersiz yol: BENIOKU.txt");
  EXPECT_EQ(depo_sil(*shell_, "agac").error(), "Geçersiz yol: agac");
}

// Every file below `root` with its content, to show that nothing there changed.
std::map<std::string, std::string> tree(const fs::path& root) {
  // `recursive_directory_iterator` does not descend into folder links by default, so the snapshot
  // holds only what really lies below `root`.
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = read_text(it->path());
  }
  return files;
}

// A link anywhere on a path inside the notes folder is never followed, whatever the
// command: what lies outside is neither read, nor written, nor deleted.
TEST_F(StoreTest, LinksAreNeverFollowedAtAnyPositionOfAPath) {
  // Each case puts a link at a different depth of the same kind of path and points it at an
  // existing outside copy, so following the link would succeed and be noticed.
  struct Case {
    std::string link;    // inside the notes folder
    std::string target;  // inside `disarisi`
    std::string path;    // the path the commands are given
  } cases[] = {
      {"sayfalar", "", "sayfalar/p1/d1.yjs"},            // a top folder
      {"sayfalar/p1", "p1", "sayfalar/p1/d1.yjs"},       // a page folder
      {"sayfalar/p1/d1.yjs", "p1/d1.yjs", "sayfalar/p1/d1.yjs"},  // the file itself
      {"kavrak.json", "p1/d1.yjs", "kavrak.json"},       // a root file
  };
  const fs::path outside = folder_ / "disarisi";
  // Both ways of resolving: openat2, and the walk used where the kernel lacks it.
  for (int pass = 0; pass < 2; ++pass) {
    // `use_openat2` chooses how paths are resolved; both passes must give the same results.
    const bool openat2 = pass == 0;
    for (const auto& c : cases) {
    use_openat2(openat2);
    // Every case starts from empty folders, so links and files left by an earlier case cannot
    // change the outcome.
    fs::remove_all(notes_);
    fs::remove_all(outside);
    // Two copies, so that the link to the outside root and the link to `p1` both lead to an
    // existing `d1.yjs`.
    write_text(outside / "p1/d1.yjs", "gizli");
    write_text(outside / "sayfalar/p1/d1.yjs", "gizli");
    fs::create_directories((notes_ / c.link).parent_path());
    fs::create_symlink(outside / c.target, notes_ / c.link);
    // Snapshot of the outside tree, compared after every command has run against it.
    const auto before = tree(outside);

    auto read = depo_oku(*shell_, c.path);
    ASSERT_FALSE(read.has_value()) << c.link << (openat2 ? " (openat2)" : " (walk)");
    // The read fails with a read error, not with "yok", so the link is reported instead of being
    // taken for a missing file.
    EXPECT_TRUE(read.error().starts_with("Dosya okunamadı: ")) << c.link << (openat2 ? " (openat2)" : " (walk)") << ": " << read.error();
    EXPECT_TRUE(listed("", true).empty()) << c.link << (openat2 ? " (openat2)" : " (walk)");
    EXPECT_TRUE(listed("sayfalar/p1", false).empty()) << c.link << (openat2 ? " (openat2)" : " (walk)");

    // The write and delete results are not checked; only the unchanged outside tree matters.
    auto body = bytes("yeni");
    (void)depo_yaz(*shell_, &body, c.path);
    (void)depo_yaz(*shell_, &body, "sayfalar/p1/d2.yjs");
    (void)depo_sil(*shell_, c.path);
    (void)depo_sil(*shell_, "sayfalar/p1");
    EXPECT_EQ(tree(outside), before) << c.link << (openat2 ? " (openat2)" : " (walk)");
    }
  }
  // Puts back openat2 resolution for the tests that follow.
  use_openat2(true);
}

// The link itself is what a write replaces and a delete removes.
TEST_F(StoreTest, WritingOverALinkReplacesTheLinkItself) {
  // A write over a link puts a regular file in the link's place; the file the link pointed to
  // keeps its content.
  write_text(folder_ / "disarisi.yjs", "gizli");
  fs::create_directories(notes_ / "agac");
  fs::create_symlink(folder_ / "disarisi.yjs", notes_ / "agac/d1.yjs");
  auto body = bytes("yeni");
  ASSERT_TRUE(depo_yaz(*shell_, &body, "agac/d1.yjs").has_value());
  EXPECT_FALSE(fs::is_symlink(notes_ / "agac/d1.yjs"));
  EXPECT_EQ(*depo_oku(*shell_, "agac/d1.yjs"), "yeni");
  EXPECT_EQ(read_text(folder_ / "disarisi.yjs"), "gizli");
}

// What sits where a file belongs cannot block or break a read: a FIFO (opening one for
// reading would wait for a writer), a socket, a folder; none of them is listed.
TEST_F(StoreTest, OnlyRegularFilesAreReadOrListed) {
  // A folder and a FIFO named like notes, an empty file, and a normal one.
  fs::create_directories(notes_ / "sayfalar/p1/klasor.yjs");
  ASSERT_EQ(::mkfifo((notes_ / "sayfalar/p1/kanal.yjs").c_str(), 0600), 0);
  write_text(notes_ / "sayfalar/p1/bos.yjs", "");
  write_text(notes_ / "sayfalar/p1/d1.yjs", "x");

  // The empty file counts as a note and is listed; the folder and the FIFO are not.
  EXPECT_EQ(listed("sayfalar", true), (std::vector<std::string>{"sayfalar/p1/bos.yjs", "sayfalar/p1/d1.yjs"}));
  // Reading the FIFO returns at once with a fixed text instead of waiting for a writer.
  EXPECT_EQ(depo_oku(*shell_, "sayfalar/p1/kanal.yjs").error(),
            "Dosya okunamadı: bu ad bir dosyanın değil, bir kanalın ya da aygıtın adı.");
  EXPECT_TRUE(std::regex_match(depo_oku(*shell_, "sayfalar/p1/klasor.yjs").error(),
                               std::regex("Dosya okunamadı: .+ \\(os error 21\\)")));
  EXPECT_EQ(*depo_oku(*shell_, "sayfalar/p1/bos.yjs"), "");
  EXPECT_EQ(*depo_oku(*shell_, "sayfalar/p1/d1.yjs"), "x");
}

TEST_F(StoreTest, ReadsUpToTheLimitAndRefusesAbove) {
  // Exactly `kMaxNotesFileBytes` is read; one byte more is refused.
  for (std::size_t size : {kMaxNotesFileBytes, kMaxNotesFileBytes + 1}) {
    fs::create_directories(notes_ / "resimler");
    const fs::path file = notes_ / "resimler/buyuk.png";
    {
      // The temporary `ofstream` creates an empty file and closes it at the end of this block,
      // before it is resized.
      std::ofstream(file, std::ios::binary);
    }
    fs::resize_file(file, size);  // sparse: costs no disk
    auto read = depo_oku(*shell_, "resimler/buyuk.png");
    if (size == kMaxNotesFileBytes) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(read->size(), size);
    } else {
      ASSERT_FALSE(read.has_value());
      // The refusal text names the limit as 64 MiB.
      EXPECT_EQ(read.error(), "Dosya okunamadı: dosya 64 MiB sınırından büyük.");
    }
  }
}

// An oversized body is refused before any temporary file is made: the old content stays and the
// folder holds exactly one entry.
TEST_F(StoreTest, WritesNothingTheReadWouldRefuse) {
  write_text(notes_ / "resimler/buyuk.png", "eski");
  std::vector<std::uint8_t> body(kMaxNotesFileBytes + 10, 0x5a);
  auto refused = depo_yaz(*shell_, &body, "resimler/buyuk.png");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Dosya yazılamadı: dosya 64 MiB sınırından büyük.");
  EXPECT_EQ(*depo_oku(*shell_, "resimler/buyuk.png"), "eski");
  EXPECT_EQ(std::distance(fs::directory_iterator(notes_ / "resimler"), fs::directory_iterator()), 1);

  // A body of exactly the limit is written and reads back byte for byte.
  body.resize(kMaxNotesFileBytes);
  auto written = depo_yaz(*shell_, &body, "resimler/buyuk.png");
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(written->boyut, kMaxNotesFileBytes);
  auto read = depo_oku(*shell_, "resimler/buyuk.png");
  ASSERT_TRUE(read.has_value()) << read.error();
  // `depo_oku` returns a `std::string`, so each char is compared as an unsigned byte against the
  // body.
  EXPECT_TRUE(std::ranges::equal(*read, body, [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

// With `local_mode` false, every command answers with the same text and touches nothing.
TEST_F(StoreTest, ServerModeRefusesEveryCommand) {
  auto server = make_shell(folder_, {.local_mode = false});
  const std::string text = "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";
  auto body = bytes("x");
  EXPECT_EQ(depo_bilgi(*server).error(), text);
  EXPECT_EQ(depo_listele(*server, "", true).error(), text);
  EXPECT_EQ(depo_oku(*server, "kavrak.json").error(), text);
  EXPECT_EQ(depo_yaz(*server, &body, "kavrak.json").error(), text);
  EXPECT_EQ(depo_sil(*server, "agac/x").error(), text);
}

// Each call builds a new shell on the same temp folder, so state saved by one shell can be seen by
// the next.
class DeviceIdTest : public ::testing::Test {
 protected:
  std::unique_ptr<Shell> shell(ShellOptions options = {}) { return make_shell(folder_, std::move(options)); }
  TempFolder folder_;
};

// A new id has 10 characters from 0-9 and a-z, is saved to `config/ayarlar.json`, is returned
// unchanged by a second call, and is read back by a new shell given the stored id.
TEST_F(DeviceIdTest, MadeOnceSavedAndReturnedAgain) {
  auto s = shell();
  auto first = depo_bilgi(*s);
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_TRUE(std::regex_match(first->cihaz, std::regex("[0-9a-z]{10}"))) << first->cihaz;
  EXPECT_TRUE(first->varsayilan);
  EXPECT_EQ(first->klasor, (folder_ / "Belgeler/Velinto").string());
  EXPECT_TRUE(fs::is_directory(folder_ / "Belgeler/Velinto"));
  EXPECT_EQ(read_text(folder_ / "config/ayarlar.json"), "{\n  \"deviceId\": \"" + first->cihaz + "\"\n}");
  EXPECT_EQ(depo_bilgi(*s)->cihaz, first->cihaz);
  // A fresh start reads it back.
  EXPECT_EQ(depo_bilgi(*shell({.settings = {.device_id = first->cihaz}}))->cihaz, first->cihaz);
}

// Stored ids that are too long (17 characters), contain "_" or are empty are replaced by a fresh
// 10-character one; an outside id wins even when it does not fit that form, and the stored id is
// left as it was.
TEST_F(DeviceIdTest, InvalidStoredIdsAreReplacedAndOutsideIdWins) {
  for (const char* stored : {"0123456789abcdefg", "pc_1", ""}) {
    auto info = depo_bilgi(*shell({.settings = {.device_id = stored}}));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->cihaz.size(), 10u) << stored;
  }
  OutsideConfig outside;
  outside.device_id = "Laptop7";
  auto s = shell({.outside = outside, .settings = {.device_id = "stored1"}});
  EXPECT_EQ(depo_bilgi(*s)->cihaz, "Laptop7");
  EXPECT_EQ(s->settings.snapshot().device_id, "stored1");
}

// A file named `config` blocks the save; the command fails, and the in-memory settings do not keep
// the id either.
TEST_F(DeviceIdTest, FailedSaveRejectsAndKeepsMemory) {
  write_text(folder_ / "config", "a file where the settings folder should be");
  auto s = shell();
  auto info = depo_bilgi(*s);
  ASSERT_FALSE(info.has_value());
  EXPECT_TRUE(info.error().starts_with("Ayar klasörü açılamadı: ")) << info.error();
  EXPECT_FALSE(s->settings.snapshot().device_id.has_value());
}

// A file named `Belgeler` keeps the default folder from being made; the error names the full path
// it tried.
TEST_F(DeviceIdTest, NotesFolderThatCannotBeMade) {
  write_text(folder_ / "Belgeler", "a file");
  auto info = depo_bilgi(*shell());
  ASSERT_FALSE(info.has_value());
  EXPECT_TRUE(info.error().starts_with("Notlar klasörü açılamadı (" + (folder_ / "Belgeler/Velinto").string() + "): "))
      << info.error();
}

// A notes folder reached through a link to the default counts as the default; any other folder
// does not.
TEST_F(DeviceIdTest, DefaultComparedCanonically) {
  fs::create_directories(folder_ / "Belgeler/Velinto");
  fs::create_directory_symlink(folder_ / "Belgeler/Velinto", folder_ / "kisayol");
  auto s = shell({.settings = {.notes_dir = (folder_ / "kisayol").string()}});
  EXPECT_TRUE(depo_bilgi(*s)->varsayilan);
  auto other = shell({.settings = {.notes_dir = (folder_ / "baska").string()}});
  EXPECT_FALSE(depo_bilgi(*other)->varsayilan);
}

}  // namespace
}  // namespace velinto::commands
