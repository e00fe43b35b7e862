// Builds the packed web application blob (layout in bundle_format.h). Called by the asset
// packer at build time, and by tests to make blobs in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/assets/bundle_format.h"
#include "shell/result.h"

namespace velinto::assets {

struct SourceFile {
  std::string path;  // relative, "/"-separated, see format::is_valid_path
  std::vector<std::uint8_t> bytes;
};

struct WriteOptions {
  int quality = 11;      // Brotli quality, 0..11
  unsigned threads = 0;  // files compressed at once; 0 = one per core
};

// Script files: whose path ends in ".js". Their SHA-256 goes into the blob for the CSP.
[[nodiscard]] bool is_script_path(std::string_view path);

// Compresses every file with Brotli, hashes the scripts and lays them out sorted by path.
// Fails on an invalid or duplicate path, a bad quality, or a compressor failure.
[[nodiscard]] Result<std::vector<std::uint8_t>> write_bundle(std::vector<SourceFile> files,
                                                             const WriteOptions& options = {});

// SHA-256 of `bytes`.
[[nodiscard]] format::Sha256 sha256(std::span<const std::uint8_t> bytes);

}  // namespace velinto::assets
