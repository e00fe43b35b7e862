// Saving a file the page made (a backup, a page as Markdown, a recovery key) where the
// user chooses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/environment.h"
#include "shell/platform/file_dialogs.h"
#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// The file name from the page's percent-encoded `ad` header: decoded (a "%" without two
// hex digits stays), read as UTF-8 with replacement, characters no file system takes
// and control characters made spaces, white space collapsed, dots and blanks trimmed
// from both ends; "dosya" when nothing is left. A missing header or one with other than
// visible ASCII and tabs gives "dosya".
[[nodiscard]] std::string derive_file_name(std::optional<std::string_view> ad);

// The save dialog's filter for a name with an extension ("notlar.md" → "MD dosyası").
[[nodiscard]] std::optional<platform::SaveFilter> save_filter_for(std::string_view name);

// `dosya_kaydet`: the saved file's path, or nullopt when the user cancels. With outside
// configuration in force and `KAVRAK_KAYIT` (read from `getenv` at the call) holding an
// absolute folder, the file goes there without a dialog.
[[nodiscard]] Result<std::optional<std::string>> dosya_kaydet(const Shell& shell,
                                                             const std::vector<std::uint8_t>* raw_body,
                                                             std::optional<std::string_view> ad,
                                                             const EnvLookup& getenv);

}  // namespace velinto::commands
