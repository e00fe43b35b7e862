/*
 * Tests build_shell against a temporary folder tree that plays Documents, the profile folder and
 * the configuration folder, covering defaults, the base-folder fallback, broken brand records, the
 * check of the stored server, notes folder resolution and the two migrations, plus the
 * launch-argument parser. The fixture's inputs() builds StartupInputs whose environment lookup
 * answers from a map, and start() builds a shell, reporting a failure without stopping the test
 * and then returning null.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/testing/temp_folder.h"

namespace velinto {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;
namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
 protected:
  // Each call captures its own copy of env, so one test can start several shells with different
  // variables over the same folders.
  StartupInputs inputs(std::map<std::string, std::string> env = {}) {
    return StartupInputs{
        .brand_json = kBrandRecordJson,
        .build = build_config(),
        .folders = {.documents = root_ / "Belgeler", .home = root_ / "ev", .config_home = root_ / "config"},
        .getenv = [env = std::move(env)](const char* name) -> std::optional<std::string> {
          auto it = env.find(name);
          return it == env.end() ? std::nullopt : std::optional(it->second);
        },
    };
  }
  // The path is config_home, then the build's identifier, then the settings file name, as
  // build_shell composes it.
  fs::path settings_file() const { return root_ / "config/com.velinto.app/ayarlar.json"; }
  std::unique_ptr<Shell> start(std::map<std::string, std::string> env = {}) {
    auto shell = build_shell(inputs(std::move(env)));
    // EXPECT keeps the test going; the caller then gets null.
    EXPECT_TRUE(shell.has_value()) << shell.error();
    return shell ? std::move(*shell) : nullptr;
  }

  TempFolder root_;
};

TEST_F(StartupTest, DefaultsWithoutSettingsFile) {
  auto shell = start();
  EXPECT_EQ(shell->app_name, "Velinto");
  EXPECT_TRUE(shell->local_mode);
  EXPECT_EQ(shell->default_notes_folder, root_ / "Belgeler/Velinto");
  EXPECT_EQ(shell->notes_folder(), root_ / "Belgeler/Velinto");
  EXPECT_EQ(shell->app_data_folder, root_ / "config/com.velinto.app");
  // With no settings file the snapshot equals default-constructed Settings.
  EXPECT_EQ(shell->settings.snapshot(), Settings{});
  EXPECT_EQ(shell->application_address(), "velinto://app");
  EXPECT_EQ(notes_folder_log_line(*shell),
            "[kabuk] sunucusuz kip; notlar klasörü: " + (root_ / "Belgeler/Velinto").string());
  // Start-up writes nothing and creates no notes folder.
  EXPECT_FALSE(fs::exists(settings_file()));
  EXPECT_FALSE(fs::exists(root_ / "Belgeler/Velinto"));
}

TEST_F(StartupTest, HomeStandsInForMissingDocumentsAndNeitherFails) {
  auto in = inputs();
  // Without Documents the profile folder serves as base.
  in.folders.documents.reset();
  auto shell = build_shell(in);
  ASSERT_TRUE(shell.has_value());
  EXPECT_EQ((*shell)->default_notes_folder, root_ / "ev/Velinto");

  in.folders.home.reset();
  auto failed = build_shell(in);
  ASSERT_FALSE(failed.has_value());
  // rfind with position 0 checks the text starts with the prefix.
  EXPECT_EQ(startup_failure_text(failed.error()).rfind("uygulama başlatılamadı", 0), 0u);
}

TEST_F(StartupTest, BrokenBrandRecordFails) {
  // Cases: unparsable JSON, a record without desktopServer, one without name, and one whose server
  // is plain http to a remote host.
  for (const char* brand : {"{", R"({"name": "Velinto"})", R"({"desktopServer": "https://a.com"})",
                            R"({"name": "V", "desktopServer": "http://remote.example.com"})"}) {
    auto in = inputs();
    in.brand_json = brand;
    EXPECT_FALSE(build_shell(in).has_value()) << brand;
  }
}

TEST_F(StartupTest, StoredServerIsCheckedAgainstTheRuleAndTheDefault) {
  struct Case {
    const char* stored;
    std::optional<std::string> kept;
  } cases[] = {
      {"https://notlar.example.com/yol", "https://notlar.example.com"},
      {"https://sunucu.velinto.app/baska/yol", std::nullopt},  // the default's origin
      {"http://uzak.example.com", std::nullopt},                // invalid
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same file; closeToTray checks the other settings survive when the
    // server is dropped.
    write_text(settings_file(), std::string(R"({"server": ")") + c.stored + R"(", "closeToTray": false})");
    auto shell = start();
    // The server is kept only as its origin, and dropped when invalid, blank or the default's
    // origin.
    EXPECT_EQ(shell->settings.snapshot().server, c.kept) << c.stored;
    EXPECT_EQ(shell->settings.snapshot().close_to_tray, false);
  }
  // The file itself is not rewritten at start-up.
  EXPECT_EQ(read_text(settings_file()), R"({"server": "  ", "closeToTray": false})");
}

// notesDir counts only when absolute and KAVRAK_KLASOR wins over it; a relative value in either
// place ends on the default folder.
TEST_F(StartupTest, NotesFolderResolution) {
  write_text(settings_file(), R"({"notesDir": "/srv/ortak"})");
  EXPECT_EQ(start()->notes_folder(), fs::path("/srv/ortak"));
  EXPECT_EQ(start({{"KAVRAK_KLASOR", "/tmp/disaridan"}})->notes_folder(), fs::path("/tmp/disaridan"));

  write_text(settings_file(), R"({"notesDir": "goreli/yol"})");
  EXPECT_EQ(start()->notes_folder(), root_ / "Belgeler/Velinto");
  EXPECT_EQ(start({{"KAVRAK_KLASOR", "goreli"}})->notes_folder(), root_ / "Belgeler/Velinto");
}

TEST_F(StartupTest, SettingsAndVaultOfTheEarlierIdentifierMoveOver) {
  write_text(root_ / "config/com.kavrakone.yerel/ayarlar.json", R"({"deviceId": "eski1"})");
  write_text(root_ / "config/com.kavrakone.yerel/kasa/google", "secret-bytes");
  auto shell = start();
  EXPECT_EQ(shell->settings.snapshot().device_id, "eski1");
  // The vault file arrives unchanged in the new identifier's folder.
  EXPECT_EQ(read_text(root_ / "config/com.velinto.app/kasa/google"), "secret-bytes");

  // Once settings exist, the earlier ones are not looked at again.
  write_text(settings_file(), R"({"deviceId": "yeni1"})");
  EXPECT_EQ(start()->settings.snapshot().device_id, "yeni1");
}

TEST_F(StartupTest, EarlierNotesFolderIsRenamedWhenItHoldsNotes) {
  write_text(root_ / "Belgeler/Kavrak One/kavrak.json", "{}");
  // A file below the marked folder comes along, since the whole folder is renamed.
  write_text(root_ / "Belgeler/Kavrak One/agac/a.yjs", "x");
  auto shell = start();
  EXPECT_EQ(shell->default_notes_folder, root_ / "Belgeler/Velinto");
  EXPECT_EQ(read_text(root_ / "Belgeler/Velinto/agac/a.yjs"), "x");
  EXPECT_FALSE(fs::exists(root_ / "Belgeler/Kavrak One"));
}

TEST_F(StartupTest, EarlierNotesFolderStaysWhenNotMigratable) {
  // Without the marker it is not a notes folder.
  write_text(root_ / "Belgeler/Kavrak One/baska.txt", "x");
  EXPECT_EQ(start()->default_notes_folder, root_ / "Belgeler/Velinto");
  EXPECT_TRUE(fs::exists(root_ / "Belgeler/Kavrak One/baska.txt"));

  // With an outside folder nothing is renamed.
  write_text(root_ / "Belgeler/Kavrak One/kavrak.json", "{}");
  // The shell is discarded; only the file system state is checked.
  start({{"KAVRAK_KLASOR", "/tmp/x"}});
  EXPECT_TRUE(fs::exists(root_ / "Belgeler/Kavrak One/kavrak.json"));

  // When the new folder exists already, both stay.
  fs::create_directories(root_ / "Belgeler/Velinto");
  EXPECT_EQ(start()->default_notes_folder, root_ / "Belgeler/Velinto");
  EXPECT_TRUE(fs::exists(root_ / "Belgeler/Kavrak One/kavrak.json"));
}

TEST_F(StartupTest, FailedRenameKeepsTheEarlierFolderInUse) {
  write_text(root_ / "Belgeler/Kavrak One/kavrak.json", "{}");
  // Tests may run as root, which ignores permissions: a new name longer than the file
  // system allows makes the rename fail instead.
  auto in = inputs();
  // The 300-character brand name becomes the new folder's name, so the rename to it fails and
  // build_shell answers the earlier folder.
  std::string brand = std::string(R"({"name": ")") + std::string(300, 'V') +
                      R"(", "desktopServer": "https://sunucu.velinto.app"})";
  in.brand_json = brand;
  auto shell = build_shell(in);
  ASSERT_TRUE(shell.has_value());
  EXPECT_EQ((*shell)->default_notes_folder, root_ / "Belgeler/Kavrak One");
}

TEST(LaunchArguments, WholeCaseSensitiveArguments) {
  const char* argv[] = {"velinto", "--minimized", "--QUIT", "--quick-note=1", "--automation"};
  // argc counts argv[0], which the parser skips; --QUIT and --quick-note=1 match nothing.
  auto args = parse_launch_arguments(5, argv);
  EXPECT_TRUE(args.minimized);
  EXPECT_FALSE(args.quit);
  EXPECT_FALSE(args.quick_note);
  EXPECT_TRUE(args.automation);
  const char* quit[] = {"velinto", "--quit"};
  // The exact lowercase argument sets quit.
  EXPECT_TRUE(parse_launch_arguments(2, quit).quit);
}

}  // namespace
}  // namespace velinto
