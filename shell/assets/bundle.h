// The packed web application: an index over a blob written by write_bundle (bundle_writer.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "shell/assets/bundle_format.h"
#include "shell/result.h"

namespace velinto::assets {

using Sha256 = format::Sha256;

struct BundleEntry {
  std::string_view path;                   // e.g. "assets/index-ClcmRn3V.js"
  std::span<const std::uint8_t> compressed;  // the Brotli stream
  std::uint64_t original_size = 0;
  bool is_script = false;
  Sha256 sha256{};  // of the original bytes; meaningful only when is_script
};

// Entries and paths point into the blob given to parse(): the blob must outlive the Bundle
// (the embedded one lives as long as the program). A Bundle is immutable after parse(), so
// any thread may use it.
class Bundle {
 public:
  // Refuses a blob that does not follow bundle_format.h in every field: wrong magic or
  // version, truncated, counts or ranges outside the blob, unsorted or duplicate paths.
  // The Brotli streams themselves are checked only when read.
  [[nodiscard]] static Result<Bundle> parse(std::span<const std::uint8_t> blob);

  // nullptr when no entry has exactly this path.
  [[nodiscard]] const BundleEntry* find(std::string_view path) const;

  // Sorted by path.
  [[nodiscard]] std::span<const BundleEntry> entries() const { return entries_; }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  // SHA-256 of every script file, in path order.
  [[nodiscard]] std::vector<Sha256> script_hashes() const;

 private:
  std::vector<BundleEntry> entries_;
};

// The original bytes of an entry. Fails when the stream is damaged or does not decompress
// to exactly original_size bytes.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_entry(const BundleEntry& entry);

}  // namespace velinto::assets
