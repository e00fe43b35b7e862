// Shortcut texts such as "Ctrl+Alt+N": modifier names and one key joined by "+".
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto::tray {

// Parses a shortcut text into the GTK accelerator form ("<Control><Alt>n"). Modifiers:
// Ctrl/Control, Alt/Option, Shift, Super/Meta/Cmd/Command, and CommandOrControl/
// CmdOrCtrl (Control here); names compare without regard to case. The key: a letter,
// a digit, F1 to F24, or a named key (Space, Enter, Tab, Escape, arrows, Home, End,
// PageUp, PageDown, Insert, Delete, Backspace, Plus, Minus, and punctuation). At least
// one modifier is required: a bare key taken from every program would break typing.
// The error names what did not parse.
[[nodiscard]] Result<std::string> parse_accelerator(std::string_view text);

}  // namespace velinto::tray
