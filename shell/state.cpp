/*
 * Resolves the notes folder and the application address from the state record, each by a fixed
 * order of precedence.
 */
#include "shell/state.h"

#include "shell/app_origin.h"
#include "shell/server_address.h"

namespace velinto {

std::optional<std::filesystem::path> Shell::notes_folder() const {
  if (!local_mode) return std::nullopt;
  if (outside.notes_folder) return outside.notes_folder;
  // A relative notesDir is skipped, not resolved, so the default folder answers.
  if (auto stored = settings.snapshot().notes_dir) {
    std::filesystem::path folder(*stored);
    if (folder.is_absolute()) return folder;
  }
  return default_notes_folder;
}

std::string Shell::application_address() const {
  if (local_mode) return std::string(kAppOrigin);
  if (outside.server) return outside.server->origin();
  if (auto stored = settings.snapshot().server) {
    // A stored server that does not normalise falls through to the default server.
    if (auto address = normalize_server_address(*stored)) return address->origin();
  }
  return default_server.origin();
}

}  // namespace velinto
