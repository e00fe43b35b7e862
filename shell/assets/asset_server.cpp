/*
 * Serves files from a parsed bundle. resolve maps a request path to an entry through a fallback
 * chain, and respond decompresses that entry and labels it with a content type. The policy is
 * built once in the constructor from the bundle's script hashes and stays fixed for the server's
 * lifetime. It is attached only to HTML answers, and error answers never carry it.
 */
#include "shell/assets/asset_server.h"

#include "shell/assets/content_type.h"
#include "shell/assets/csp.h"
#include "shell/assets/request_path.h"

namespace velinto::assets {

namespace {

// Error answers have a text/plain type and an empty body, and never the security policy.
Response empty_response(int status) {
  Response response;
  response.status = status;
  response.set_header(kContentType, "text/plain");
  return response;
}

}  // namespace

AssetServer::AssetServer(Bundle bundle, std::span<const std::string> extra_connect)
    : bundle_(std::move(bundle)) {
  const std::vector<Sha256> hashes = bundle_.script_hashes();
  policy_ = assets::content_security_policy(hashes, extra_connect);
}

const BundleEntry* AssetServer::resolve(std::string_view request_path) const {
  std::string_view path = path_without_query(request_path);
  // Only one leading slash is dropped, so "//x" looks up "/x".
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) return bundle_.find(kEntryDocument);

  if (const BundleEntry* entry = bundle_.find(path)) return entry;
  std::string candidate(path);
  candidate += ".html";
  if (const BundleEntry* entry = bundle_.find(candidate)) return entry;
  // "/dir/" names the same folder as "/dir": no doubled slash before index.html.
  candidate.assign(path);
  // Worked case: "dir/" stays "dir/" and becomes "dir/index.html", and "dir" gains the slash, so
  // both reach the same entry.
  if (!candidate.ends_with('/')) candidate += '/';
  candidate += kEntryDocument;
  if (const BundleEntry* entry = bundle_.find(candidate)) return entry;
  return bundle_.find(kEntryDocument);
}

Response AssetServer::respond(std::string_view request_path) const {
  const BundleEntry* entry = resolve(request_path);
  if (entry == nullptr) return empty_response(404);
  auto bytes = read_entry(*entry);
  if (!bytes) return empty_response(500);

  Response response;
  response.status = 200;
  // The type is chosen from both the path and the decompressed bytes, so a file without a telling
  // name can still be typed by its leading signature.
  const std::string_view type = content_type_for(entry->path, *bytes);
  response.set_header(kContentType, std::string(type));
  if (type == "text/html") response.set_header(kContentSecurityPolicy, policy_);
  response.body = std::move(*bytes);
  return response;
}

}  // namespace velinto::assets
