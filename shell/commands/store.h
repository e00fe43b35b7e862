// The notes folder's file commands: where the notes are, and list, read, write, delete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// `depo_bilgi`: the folder, this device's id and whether the folder is the default one.
struct StoreInfo {
  std::string klasor;
  std::string cihaz;
  bool varsayilan = false;
};

// One file of a listing or the file just written.
struct StoreEntry {
  std::string yol;          // relative path, segments joined by "/"
  std::uint64_t boyut = 0;  // size in bytes
  std::uint64_t degisim = 0;  // last-write time in whole ms since 1970 (0 before it)

  bool operator==(const StoreEntry&) const = default;
};

// Creates the notes folder, and makes and saves a device id when none is stored.
[[nodiscard]] Result<StoreInfo> depo_bilgi(Shell& shell);

// The regular files of `dizin` (the root when empty), descending into sub-folders when
// `derin` and `dizin` has fewer than two segments. Folders, links, FIFOs and devices are
// never listed, links never followed (also on the way to `dizin`); names that fail the
// segment rule or end in ".tmp" are skipped. A folder that cannot be read gives an empty
// listing.
[[nodiscard]] Result<std::vector<StoreEntry>> depo_listele(const Shell& shell, std::string_view dizin, bool derin);

// The file's bytes; "yok" exactly when it does not exist. Only a regular file is read:
// it is opened without waiting (a FIFO or device in its place cannot block the call) and
// without following a link at any position of the path. A file above kMaxNotesFileBytes
// (read_file.h) is refused with a text naming the limit.
[[nodiscard]] Result<std::string> depo_oku(const Shell& shell, std::string_view yol);

// Replaces the file atomically; no link on its path is followed. A body above
// kMaxNotesFileBytes, which `depo_oku` would refuse, is refused before anything is written. `yol` is the request header as received (nullopt when
// absent); `raw_body` is null when the page sent JSON instead of bytes.
[[nodiscard]] Result<StoreEntry> depo_yaz(const Shell& shell, const std::vector<std::uint8_t>* raw_body,
                                          std::optional<std::string_view> yol);

// Deletes a file, or a folder with everything below it; a missing entry is no error.
// Links are removed themselves, never followed, also on the way to the entry.
[[nodiscard]] Result<void> depo_sil(const Shell& shell, std::string_view yol);

}  // namespace velinto::commands
