/*
 * Parses the compiled-in brand record into a name and a normalised server address, and keeps the
 * build configuration as a value built on first use. A record whose text does not parse, is not an
 * object, or lacks either key fails with a text saying which.
 */
#include "shell/brand.h"

#include <nlohmann/json.hpp>

#include "shell/server_address.h"

namespace velinto {

const std::string_view kBrandRecordJson = R"({
  "name": "Velinto",
  "slug": "velinto",
  "site": "https://velinto.app",
  "email": "destek@velinto.app",
  "tagline": "Notlar, bölümler, post-it'ler",
  "desktopServer": "https://sunucu.velinto.app"
})";

Result<BrandRecord> parse_brand_record(std::string_view json_text) {
  nlohmann::json root;
  try {
    // The library throws on malformed text; the exception becomes a failure carrying its message,
    // so a bad record never throws out of this function.
    root = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("marka kaydı okunamadı: ") + e.what());
  }
  if (!root.is_object()) return fail("marka kaydı okunamadı: bir nesne değil");
  auto name = root.find("name");
  // A key that is present but not a string fails the same way as a missing one.
  if (name == root.end() || !name->is_string()) return fail("marka kaydında `name` yok");
  auto server = root.find("desktopServer");
  if (server == root.end() || !server->is_string()) return fail("marka kaydında `desktopServer` yok");
  auto address = normalize_server_address(server->get<std::string>());
  if (!address) return fail("marka kaydındaki sunucu adresi geçersiz: " + address.error());
  return BrandRecord{name->get<std::string>(), std::move(*address)};
}

const BuildConfig& build_config() {
  // A function-local static: built once, on the first call, and every call answers the same
  // object.
  static const BuildConfig config{
      .product_name = "Velinto",
      .version = "0.10.3",
      .identifier = "com.velinto.app",
      .mode_entry = "yerel",
  };
  return config;
}

}  // namespace velinto
