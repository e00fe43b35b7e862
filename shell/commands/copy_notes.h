// Copying a notes folder's contents into another folder when the notes move.
#pragma once

#include <filesystem>

#include "shell/result.h"

namespace velinto::commands {

// Copies the top folders (agac, sayfalar, gecmis, resimler, esitleme, each recursively)
// and then the root files BENIOKU.txt and kavrak.json from `from` to `to`, replacing
// files of the same name. A top folder or root file that is missing or cannot be opened
// is skipped. Only real folders and regular files are copied: a link is never followed
// (its target may lie anywhere), and FIFOs and devices are left out. Every copied file
// and folder is flushed to disk before this answers, so the notes are safe there once
// the settings name the new folder. The first failure stops the copy; its text is the
// system's message ("... (os error N)").
[[nodiscard]] Result<void> copy_notes(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velinto::commands
