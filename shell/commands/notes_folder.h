// The notes folder as the file commands see it: where it is, and which relative paths
// of it the page may name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

inline constexpr std::string_view kServerModeText =
    "Bu uygulama notları sunucuda tutuyor; bu bilgisayarda notlar klasörü yok.";

// The folders and files a notes folder holds at its root, compared case-sensitively.
inline constexpr std::string_view kTopFolders[] = {"agac", "sayfalar", "gecmis", "resimler", "esitleme"};
inline constexpr std::string_view kRootFiles[] = {"kavrak.json", "BENIOKU.txt"};
inline constexpr std::string_view kFolderMarker = "kavrak.json";

// The notes folder in force (the outside folder, else an absolute `notesDir`, else the
// default), read afresh at every call; server mode has none and gives its text.
[[nodiscard]] Result<std::filesystem::path> resolve_notes_folder(const Shell& shell);

// One segment of a relative path: 1 to 120 bytes of ASCII letters, digits, ".", "_"
// and "-", starting with a letter or digit, not ending with ".", without "..", and
// whose stem (before the first ".") is not a reserved device name such as CON or LPT3,
// so that a notes folder stays usable on every system that shares it.
[[nodiscard]] bool is_valid_segment(std::string_view segment);

[[nodiscard]] bool is_top_folder(std::string_view name);

// 1 to 3 valid segments (empty pieces fail); one segment must be a root file or a top
// folder, more must start with a top folder.
[[nodiscard]] bool is_valid_notes_path(std::string_view path);

// "Geçersiz yol: <path>", the path exactly as received.
[[nodiscard]] std::string invalid_path_text(std::string_view path);

// Whether two folders are the same: compared in canonical form, or component by
// component as they stand when either cannot be resolved (for example, does not exist).
[[nodiscard]] bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// A path as UTF-8 text for the page; bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string display_text(const std::filesystem::path& path);

}  // namespace velinto::commands
