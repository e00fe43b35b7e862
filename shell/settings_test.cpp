#include "shell/settings.h"

#include <gtest/gtest.h>

#include "shell/testing/temp_folder.h"

namespace velinto {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

TEST(SettingsParse, ReadsEveryField) {
  Settings s = parse_settings(R"({
    "server": "https://notlar.example.com", "closeToTray": false, "trayHintShown": true,
    "quickNoteShortcut": "Ctrl+Shift+K", "notesDir": "/home/ayse/Notlar", "deviceId": "abc123",
    "unknownKey": {"ignored": [1, 2]}
  })");
  EXPECT_EQ(s.server, "https://notlar.example.com");
  EXPECT_EQ(s.close_to_tray, false);
  EXPECT_EQ(s.tray_hint_shown, true);
  EXPECT_EQ(s.quick_note_shortcut, "Ctrl+Shift+K");
  EXPECT_EQ(s.notes_dir, "/home/ayse/Notlar");
  EXPECT_EQ(s.device_id, "abc123");
}

TEST(SettingsParse, MalformedFilesCountAsEmpty) {
  const char* cases[] = {
      "",
      "not json",
      "[]",
      "\"text\"",
      R"({"closeToTray": false, "closeToTray": true})",   // duplicate key
      R"({"trayHintShown": "yes"})",                      // wrong type
      R"({"closeToTray": 1})",
      R"({"server": 42, "closeToTray": false})",          // one bad field spoils all
      R"({"notesDir": ["/x"]})",
      "{\"notesDir\": \"/caf\xe9\"}",                     // Latin-1, not UTF-8
      "{\"closeToTray\": false} trailing",
      R"({"closeToTray": false,})",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parse_settings(text), Settings{}) << text;
  }
}

TEST(SettingsParse, NestedObjectsMayRepeatKeysOfTheTopLevel) {
  Settings s = parse_settings(R"({"other": {"closeToTray": 1}, "closeToTray": false})");
  EXPECT_EQ(s.close_to_tray, false);
  EXPECT_EQ(parse_settings(R"({"other": {"a": 1, "a": 2}, "closeToTray": false})"), Settings{});
}

TEST(SettingsParse, NullMeansAbsent) {
  Settings s = parse_settings(R"({"server": null, "closeToTray": false})");
  EXPECT_FALSE(s.server.has_value());
  EXPECT_EQ(s.close_to_tray, false);
}

TEST(SettingsSerialize, WritesTheFileFormByteForByte) {
  Settings all{
      .server = "https://notlar.example.com",
      .close_to_tray = false,
      .tray_hint_shown = true,
      .quick_note_shortcut = "Ctrl+Alt+N",
      .notes_dir = "/home/ayşe/Notlar \"eski\"",
      .device_id = "k3x9a0b1c2",
  };
  EXPECT_EQ(serialize_settings(all),
            "{\n"
            "  \"server\": \"https://notlar.example.com\",\n"
            "  \"closeToTray\": false,\n"
            "  \"trayHintShown\": true,\n"
            "  \"quickNoteShortcut\": \"Ctrl+Alt+N\",\n"
            "  \"notesDir\": \"/home/ayşe/Notlar \\\"eski\\\"\",\n"
            "  \"deviceId\": \"k3x9a0b1c2\"\n"
            "}");
  EXPECT_EQ(serialize_settings(Settings{}), "{}");
  // trayHintShown only when true; closeToTray whenever it has a value.
  EXPECT_EQ(serialize_settings(Settings{.close_to_tray = true, .tray_hint_shown = false}),
            "{\n  \"closeToTray\": true\n}");
}

TEST(SettingsSerialize, RoundTrips) {
  Settings s{.close_to_tray = true, .tray_hint_shown = true, .notes_dir = "/n", .device_id = "a"};
  EXPECT_EQ(parse_settings(serialize_settings(s)), s);
}

TEST(SettingsFile, MissingOrUnreadableFileIsEmpty) {
  TempFolder folder;
  EXPECT_EQ(read_settings_file(folder / "missing.json"), Settings{});
  EXPECT_EQ(read_settings_file(folder.path()), Settings{});  // a folder, not a file
}

TEST(SettingsStore, SaveCreatesTheFolderAndWritesTheWholeRecord) {
  TempFolder folder;
  const auto file = folder / "a/b/ayarlar.json";
  SettingsStore store(file, Settings{.notes_dir = "/notes"});
  auto saved = store.update([](Settings& s) {
    s.device_id = "dev1";
    return true;
  });
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_TRUE(*saved);
  EXPECT_EQ(read_text(file), "{\n  \"notesDir\": \"/notes\",\n  \"deviceId\": \"dev1\"\n}");
  EXPECT_EQ(store.snapshot().device_id, "dev1");
}

TEST(SettingsStore, DeclinedChangeWritesNothing) {
  TempFolder folder;
  SettingsStore store(folder / "ayarlar.json", Settings{});
  auto saved = store.update([](Settings& s) {
    s.device_id = "x";
    return false;
  });
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(*saved);
  EXPECT_FALSE(std::filesystem::exists(folder / "ayarlar.json"));
  EXPECT_FALSE(store.snapshot().device_id.has_value());
}

TEST(SettingsStore, FolderThatCannotBeMadeLeavesMemoryUnchanged) {
  TempFolder folder;
  write_text(folder / "blocker", "a file where the folder should be");
  SettingsStore store(folder / "blocker/ayarlar.json", Settings{.device_id = "old"});
  auto saved = store.update([](Settings& s) {
    s.device_id = "new";
    return true;
  });
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("Ayar klasörü açılamadı: ")) << saved.error();
  EXPECT_TRUE(saved.error().find("(os error ") != std::string::npos) << saved.error();
  EXPECT_EQ(store.snapshot().device_id, "old");
}

TEST(SettingsStore, FailedWriteLeavesFileAndMemoryUnchanged) {
  TempFolder folder;
  // The settings path is a folder holding a file: nothing can replace it.
  const auto file = folder / "ayarlar.json";
  write_text(file / "inside", "keep");
  SettingsStore store(file, Settings{.device_id = "old"});
  auto saved = store.update([](Settings& s) {
    s.device_id = "new";
    return true;
  });
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("Ayar kaydedilemedi: ")) << saved.error();
  EXPECT_EQ(store.snapshot().device_id, "old");
  EXPECT_EQ(read_text(file / "inside"), "keep");
}

}  // namespace
}  // namespace velinto
