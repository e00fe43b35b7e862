// Images of the notes folder served under the app origin (local mode only): the shell
// installs this filter after the asset lookup only when notes live in a local folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/assets/response.h"

namespace velinto::assets {

inline constexpr std::string_view kApiPrefix = "/api/";
inline constexpr std::string_view kFilesPrefix = "/api/files/";
// Images sit in this folder of the notes folder, named "<id>.<ext>".
inline constexpr std::string_view kImagesFolder = "resimler";
inline constexpr std::string_view kImmutableCache = "private, max-age=31536000, immutable";

// The current notes folder; nullopt when there is none (not chosen, not reachable).
using NotesFolder = std::function<std::optional<std::filesystem::path>()>;

// 36 characters, "-" at positions 9, 14, 19 and 24 (from 1), hexadecimal digits (either case)
// everywhere else.
[[nodiscard]] bool is_image_id(std::string_view id);

// Takes the response the asset lookup produced for `request_path` (query and fragment are
// ignored) and returns the one to send:
//   - paths outside "/api/": `response` unchanged, the notes folder is not asked;
//   - "/api/files/<id>" (nothing after the id): the first readable "resimler/<id>.png",
//     ".jpg", ".gif", ".webp" of the notes folder, 200 with its image type and a one-year
//     immutable Cache-Control; none readable or no notes folder: 404, empty, text/plain;
//   - any other "/api/" path: 404, empty, text/plain.
// A replaced response keeps the other headers, loses every Content-Security-Policy (and on a
// 404 any Cache-Control) and carries "X-Content-Type-Options: nosniff". Nothing is logged: a
// failed read is a 404.
[[nodiscard]] Response filter_notes_image(std::string_view request_path, const NotesFolder& notes_folder,
                                          Response response);

}  // namespace velinto::assets
