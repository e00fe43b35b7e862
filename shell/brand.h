// What is compiled into the program: the brand record and the build configuration.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"
#include "shell/url/url.h"

namespace velinto {

// The brand record's JSON text as compiled in.
extern const std::string_view kBrandRecordJson;

// The keys of the brand record that the shell reads; both are required.
struct BrandRecord {
  std::string name;
  url::Url desktop_server;  // normalised by the server address rule
};

// Parses the brand record and normalises `desktopServer`. The error names what is wrong.
[[nodiscard]] Result<BrandRecord> parse_brand_record(std::string_view json_text);

struct BuildConfig {
  std::string product_name;    // may be empty: the brand name is used then
  std::string version;
  std::string identifier;      // names the application data folder
  std::string mode_entry;      // the `kavrak`/`kip` entry: "yerel" selects local mode
  bool local_mode() const { return mode_entry == "yerel"; }
};

// This build: local mode.
[[nodiscard]] const BuildConfig& build_config();

}  // namespace velinto
