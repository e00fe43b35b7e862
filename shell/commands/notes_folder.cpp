/*
 * Locates the notes folder and judges which relative paths in it the page may name, and also
 * compares folders and makes paths printable. A path is split on '/', and every piece must pass
 * the segment rule. The first piece decides the rest: alone it may be a root file or a top folder,
 * and otherwise it must be a top folder followed by at most two more segments.
 */
#include "shell/commands/notes_folder.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "shell/state.h"

namespace velinto::commands {

namespace {

// Counted in bytes; since every allowed character is ASCII, bytes and characters agree.
constexpr std::size_t kMaxSegmentBytes = 120;
constexpr std::size_t kMaxSegments = 3;

// Windows refuses these names whatever their extension; a folder synced to such a
// machine would break there.
constexpr std::array<std::string_view, 22> kReservedNames{
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The stem runs to the first '.', or is the whole segment when there is none; it is compared
// upper-cased and by length, so "lpt3.x.y" gives the reserved "LPT3" while "COM10" and "CONSOLE"
// pass.
bool is_reserved_stem(std::string_view segment) {
  std::string_view stem = segment.substr(0, segment.find('.'));
  return std::ranges::any_of(kReservedNames, [&](std::string_view reserved) {
    return stem.size() == reserved.size() &&
           std::ranges::equal(stem, reserved, [](char a, char b) { return g_ascii_toupper(a) == b; });
  });
}

// Every piece between slashes reaches f, empty ones included: "a//b" gives "a", "", "b", and "a/"
// ends with "".
template <class F>
void for_each_piece(std::string_view path, F&& f) {
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    f(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return;
    start = slash + 1;
  }
}

}  // namespace

Result<std::filesystem::path> resolve_notes_folder(const Shell& shell) {
  auto folder = shell.notes_folder();
  if (!folder) return fail(std::string(kServerModeText));
  return *folder;
}

bool is_valid_segment(std::string_view segment) {
  if (segment.empty() || segment.size() > kMaxSegmentBytes) return false;
  if (!is_ascii_alnum(segment.front()) || segment.back() == '.') return false;
  bool allowed = std::ranges::all_of(segment, [](char c) { return is_ascii_alnum(c) || c == '.' || c == '_' || c == '-'; });
  return allowed && segment.find("..") == std::string_view::npos && !is_reserved_stem(segment);
}

bool is_top_folder(std::string_view name) { return std::ranges::find(kTopFolders, name) != std::end(kTopFolders); }

bool is_valid_notes_path(std::string_view path) {
  std::size_t count = 0;
  bool valid = true;
  std::string_view first;
  // Once a piece fails, later pieces are only counted, not checked, so the count limit still sees
  // every piece.
  for_each_piece(path, [&](std::string_view piece) {
    if (count++ == 0) first = piece;
    valid = valid && is_valid_segment(piece);
  });
  if (!valid || count > kMaxSegments) return false;
  if (count == 1 && std::ranges::find(kRootFiles, first) != std::end(kRootFiles)) return true;
  return is_top_folder(first);
}

std::string invalid_path_text(std::string_view path) { return "Geçersiz yol: " + std::string(path); }

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb;
  auto canonical_a = std::filesystem::canonical(a, ea);
  auto canonical_b = std::filesystem::canonical(b, eb);
  // canonical needs an existing path; when either call reports an error, the lexical comparison
  // below decides.
  if (!ea && !eb) return canonical_a == canonical_b;
  return a == b;
}

std::string display_text(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  // GLib allocates the repaired copy, so it is copied into a std::string and then released with
  // g_free.
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

}  // namespace velinto::commands
