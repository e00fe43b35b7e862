/*
 * Answers "/api/" paths from the notes folder's images or with a 404, and passes other paths
 * through untouched. A valid id is checked before the folder callback is asked. Each kImageKinds
 * extension is then read in turn. replace rewrites the status, the body and the type, nosniff,
 * cache and policy headers of the given response, and keeps the rest.
 */
#include "shell/assets/notes_images.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/assets/request_path.h"
#include "shell/beneath.h"
#include "shell/read_file.h"

namespace velinto::assets {

namespace {

struct ImageKind {
  std::string_view extension;
  std::string_view type;
};

// Looked up in this order; the first readable file wins.
constexpr std::array kImageKinds{
    ImageKind{"png", "image/png"},
    ImageKind{"jpg", "image/jpeg"},
    ImageKind{"gif", "image/gif"},
    ImageKind{"webp", "image/webp"},
};

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// set_header drops every header of the same name first, so a replaced answer carries one
// Content-Type whatever the asset lookup set.
Response replace(Response response, int status, std::string_view type, std::vector<std::uint8_t> body) {
  response.status = status;
  response.body = std::move(body);
  response.remove_header(kContentSecurityPolicy);
  response.set_header(kContentType, std::string(type));
  response.set_header(kContentTypeOptions, "nosniff");
  if (status == 200) {
    response.set_header(kCacheControl, std::string(kImmutableCache));
  } else {
    // A missing image may appear later; nothing may keep the miss.
    response.remove_header(kCacheControl);
  }
  return response;
}

Response not_found(Response response) { return replace(std::move(response), 404, "text/plain", {}); }

}  // namespace

// Example: "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9" has dashes at indices 8, 13, 18 and 23 and hex
// everywhere else. A passing id holds no '/' or '.', so once joined into a name it cannot leave
// the images folder.
bool is_image_id(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool dash_position = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_position ? id[i] != '-' : !is_hex_digit(id[i])) return false;
  }
  return true;
}

Response filter_notes_image(std::string_view request_path, const NotesFolder& notes_folder, Response response) {
  const std::string_view path = path_without_query(request_path);
  // "/api" and "/apifiles/x" lack the slash-terminated prefix, so they pass through.
  if (!path.starts_with(kApiPrefix)) return response;
  if (!path.starts_with(kFilesPrefix)) return not_found(std::move(response));
  // The id runs to the end of the path, so a trailing "/" or ".png" makes it too long.
  const std::string_view id = path.substr(kFilesPrefix.size());
  if (!is_image_id(id)) return not_found(std::move(response));

  // An empty NotesFolder is never called. It is treated like a callback that answers nullopt.
  const std::optional<std::filesystem::path> folder = notes_folder ? notes_folder() : std::nullopt;
  if (!folder) return not_found(std::move(response));
  auto root = open_folder(folder->c_str());
  if (!root) return not_found(std::move(response));
  for (const ImageKind& kind : kImageKinds) {
    std::string name(kImagesFolder);
    name += '/';
    name += id;
    name += '.';
    name += kind.extension;
    // Not a link, FIFO or device, and not above the size any image can have.
    if (auto bytes = read_regular_file_beneath(root->get(), name)) {
      return replace(std::move(response), 200, kind.type, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
  }
  return not_found(std::move(response));
}

}  // namespace velinto::assets
