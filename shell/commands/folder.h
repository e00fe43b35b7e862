// Moving the notes to another folder, and opening the folder in the file manager.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/commands/store.h"
#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// `depo_klasor_sec`: the folder the notes would move to, as the user picked it.
struct FolderProposal {
  std::string klasor;   // the proposed target, absolute
  bool not_var = false;  // "notVar": the target already holds notes
  bool ayni = false;     // the target is the folder in use
};

// Shows the folder dialog and proposes a target; nothing changes on disk or in the
// settings. nullopt when the user cancels.
[[nodiscard]] Result<std::optional<FolderProposal>> depo_klasor_sec(Shell& shell);

// Switches to `klasor` (trimmed, absolute): creates it, copies the notes there when it
// holds none, and saves the choice last, so any failure leaves the folder in use as it
// was. Answers `depo_bilgi` for the folder now in force.
[[nodiscard]] Result<StoreInfo> depo_klasor_degistir(Shell& shell, std::string_view klasor);

// Creates the notes folder if needed and opens it in the file manager.
[[nodiscard]] Result<void> depo_klasoru_ac(Shell& shell);

}  // namespace velinto::commands
