/*
 * Turns a shortcut text such as "Ctrl+Shift+K" into a GTK accelerator string such as
 * "<Control><Shift>k". The text is split on "+" and lower-cased; every part but the last must be a
 * modifier name from a fixed table, and the last part must be a key, which is mapped to its GTK
 * key name. A repeated modifier is written once. Any failure comes back as a Result error that
 * names the part that did not parse.
 */
#include "shell/tray/accelerator.h"

#include <glib.h>

#include <array>
#include <utility>
#include <vector>

namespace velinto::tray {

namespace {

// g_ascii_tolower changes only ASCII letters, so non-ASCII bytes such as those of "Ş" pass through
// unchanged and are reported as typed.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// GTK modifier for a modifier name, or empty.
std::string_view modifier(const std::string& name) {
  // Several names map to one GTK modifier, and both CommandOrControl spellings map to Control.
  static const std::array<std::pair<std::string_view, std::string_view>, 11> kModifiers{{
      {"ctrl", "<Control>"},
      {"control", "<Control>"},
      {"commandorcontrol", "<Control>"},
      {"cmdorctrl", "<Control>"},
      {"alt", "<Alt>"},
      {"option", "<Alt>"},
      {"shift", "<Shift>"},
      {"super", "<Super>"},
      {"meta", "<Super>"},
      {"cmd", "<Super>"},
      {"command", "<Super>"},
  }};
  // An unknown name yields an empty view, which parse_accelerator treats as an error.
  for (const auto& [key, gtk] : kModifiers) {
    if (key == name) return gtk;
  }
  return {};
}

// GTK key name for a key name, or empty.
std::string key(const std::string& name) {
  // The name arrives lower-cased, so a letter is already in the form GTK expects: "N" arrives as
  // "n".
  if (name.size() == 1 && g_ascii_isalnum(name[0])) return name;  // already lower case
  // Trace for "f12": the digits "12" give 12, which is returned as "F12". The name[1] check
  // rejects "f0" and "f01", and the range check rejects "f25". A non-digit after the f, as in
  // "f1x", returns empty before the table is consulted.
  if (name.size() >= 2 && name[0] == 'f') {
    int number = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (!g_ascii_isdigit(name[i])) return {};
      number = number * 10 + (name[i] - '0');
    }
    if (number >= 1 && number <= 24 && name[1] != '0') return "F" + std::to_string(number);
    return {};
  }
  // "+" separates the parts and so can never be the key itself, which is why it is spelled "plus";
  // "-" and "minus" both map to GTK's "minus".
  static const std::array<std::pair<std::string_view, std::string_view>, 30> kKeys{{
      {"space", "space"},       {"enter", "Return"},       {"return", "Return"},     {"tab", "Tab"},
      {"escape", "Escape"},     {"esc", "Escape"},         {"up", "Up"},             {"down", "Down"},
      {"left", "Left"},         {"right", "Right"},        {"home", "Home"},         {"end", "End"},
      {"pageup", "Page_Up"},    {"pagedown", "Page_Down"}, {"insert", "Insert"},     {"delete", "Delete"},
      {"backspace", "BackSpace"}, {"plus", "plus"},        {"minus", "minus"},       {"-", "minus"},
      {"=", "equal"},           {",", "comma"},            {".", "period"},          {"/", "slash"},
      {";", "semicolon"},       {"'", "apostrophe"},       {"[", "bracketleft"},     {"]", "bracketright"},
      {"\\", "backslash"},      {"`", "grave"},
  }};
  for (const auto& [from, to] : kKeys) {
    if (from == name) return std::string(to);
  }
  return {};
}

}  // namespace

Result<std::string> parse_accelerator(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = text.find('+', start);
    // Empty parts are kept. "Ctrl+" splits into "ctrl" and "", and the empty last part then fails
    // as an unknown key.
    parts.push_back(lower(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // A single part, such as "N", has no modifier and is refused.
  if (parts.size() < 2) return fail("kısayolda değiştirici tuş yok: " + std::string(text));

  std::string accelerator;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string_view gtk = modifier(parts[i]);
    if (gtk.empty()) return fail("bilinmeyen değiştirici tuş: " + parts[i]);
    // Modifiers keep the order of their first appearance, so "Alt+Ctrl+N" gives "<Alt><Control>n".
    // "Ctrl+Control" gives "<Control>" only once.
    if (accelerator.find(gtk) == std::string::npos) accelerator += gtk;
  }
  std::string last = key(parts.back());
  // The error shows the lower-cased part, so "F25" is reported as "f25".
  if (last.empty()) return fail("bilinmeyen tuş: " + parts.back());
  return accelerator + last;
}

}  // namespace velinto::tray
