/*
 * Turns the page's percent-encoded name header into a usable file name, and writes the page's raw
 * bytes to a path picked in a save dialog or, for tests, in a folder named by the environment.
 * derive_file_name runs a fixed pipeline: an ASCII check, lenient percent-decoding, UTF-8 repair
 * through GLib, per-character replacement with white-space collapsing, then trimming of dots and
 * blanks. save_filter_for derives the dialog's filter from the last extension. dosya_kaydet checks
 * local mode and the raw body first, derives the name, picks a target, writes it atomically and
 * answers the path as displayed text.
 */
#include "shell/commands/export.h"

#include <glib.h>

#include <algorithm>
#include <span>

#include "shell/atomic_write.h"
#include "shell/commands/notes_folder.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

constexpr std::string_view kDialogTitle = "Dosyayı kaydet";
constexpr std::string_view kFallbackName = "dosya";

// Answers -1 for anything that is not a hex digit, so the caller can reject a pair when either
// half fails.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding that keeps a "%" not followed by two hex digits.
std::string lenient_percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test i + 2 < size needs both digit positions to exist; for "%4" (size 2) it is false, so
    // the "%" is kept as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_digit(text[i + 1]);
      int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For example, "%3A" gives 3*16+10 = 58, which is ':'.
        out.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop's ++i then moves past the second one.
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool is_replaced_by_space(gunichar c) {
  constexpr std::u32string_view kForbidden = U"\"*/:<>?\\|";
  // Covers the C0 controls, DEL and the C1 controls (0x7F through 0x9F), plus nine characters that
  // file names cannot hold.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || kForbidden.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}

// Unicode White_Space.
bool is_white_space(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

void append_utf8(std::string& out, gunichar c) {
  // g_unichar_to_utf8 writes at most six bytes and returns how many it wrote, so this buffer is
  // always large enough.
  char buffer[6];
  out.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(c, buffer)));
}

}  // namespace

std::string derive_file_name(std::optional<std::string_view> ad) {
  // Only tabs and printable ASCII pass. Raw UTF-8 such as "ça\xc4\x9f.md" or any control byte
  // gives the fallback name before any decoding is done.
  if (!ad || !std::ranges::all_of(*ad, [](char c) { return c == '\t' || (c >= 32 && c <= 126); })) {
    return std::string(kFallbackName);
  }
  std::string decoded = lenient_percent_decode(*ad);
  // Decoded bytes may not be valid UTF-8; invalid sequences become U+FFFD (so "%FF%FE" yields two
  // of them). The copy is allocated and freed with g_free below.
  gchar* valid = g_utf8_make_valid(decoded.data(), static_cast<gssize>(decoded.size()));

  std::string name;
  bool pending_space = false;
  for (const gchar* p = valid; *p != '\0'; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // A forbidden character becomes a space and then falls into the white-space collapsing below.
    if (is_replaced_by_space(c)) c = ' ';
    if (is_white_space(c)) {
      // A space is only remembered, and only once some character already exists. It is written
      // before the next kept character, so leading and trailing runs vanish and inner runs shrink
      // to one space.
      pending_space = !name.empty();
      continue;
    }
    if (pending_space) name.push_back(' ');
    pending_space = false;
    append_utf8(name, c);
  }
  g_free(valid);

  // Trims dots and spaces from both ends: "..gizli.txt." becomes "gizli.txt", and a name made only
  // of dots and spaces gives the fallback.
  auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) return std::string(kFallbackName);
  auto last = name.find_last_not_of(". ");
  return name.substr(first, last - first + 1);
}

std::optional<platform::SaveFilter> save_filter_for(std::string_view name) {
  auto dot = name.rfind('.');
  // No dot, a leading dot such as ".gizli", or a trailing dot all give no filter.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  // Uses the last dot ("a.tar.gz" gives "GZ"). The label is uppercased, but the filter's extension
  // keeps its original case; the uppercased copy is allocated and freed with g_free.
  gchar* upper = g_utf8_strup(extension.c_str(), static_cast<gssize>(extension.size()));
  platform::SaveFilter filter{std::string(upper) + " dosyası", extension};
  g_free(upper);
  return filter;
}

Result<std::optional<std::string>> dosya_kaydet(const Shell& shell, const std::vector<std::uint8_t>* raw_body,
                                                std::optional<std::string_view> ad, const EnvLookup& getenv) {
  // Server mode is refused before the body or the name is looked at.
  if (!shell.local_mode) return fail(std::string(kServerModeText));
  // A null raw_body means the page sent no raw bytes.
  if (raw_body == nullptr) return fail("İçerik ham bayt olarak gönderilmeli.");
  const std::string name = derive_file_name(ad);

  std::optional<std::filesystem::path> target;
  // Test hook: with outside configuration in force the tests name the folder to save in.
  if (auto folder = shell.outside.in_force() ? getenv("KAVRAK_KAYIT") : std::nullopt;
      folder && std::filesystem::path(*folder).is_absolute()) {
    target = std::filesystem::path(*folder) / name;
  } else {
    if (shell.dialogs == nullptr) return fail("Dosya kaydedilemedi: kaydetme penceresi açılamadı");
    target = shell.dialogs->choose_save_path(std::string(kDialogTitle), name, save_filter_for(name));
    // A cancelled dialog is a success with no path, not an error, and nothing is written.
    if (!target) return std::optional<std::string>();
  }
  // The bytes go through atomic_write; its error text is appended to the fixed prefix.
  if (auto written = atomic_write(*target, std::as_bytes(std::span(*raw_body))); !written) {
    return fail("Dosya kaydedilemedi: " + written.error());
  }
  return std::optional(display_text(*target));
}

}  // namespace velinto::commands
