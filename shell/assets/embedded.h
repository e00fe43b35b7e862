// The packed web application linked into the program (velinto_embedded_assets, built from
// the web build by the asset packer). Only the program and the benchmarks link it: code in
// velinto_core takes a Bundle instead, so tests can hand it blobs of their own.
#pragma once

#include <cstdint>
#include <span>

namespace velinto::assets {

// The blob as bundle_format.h lays it out; it lives as long as the program.
// Typical use at start-up: AssetServer(Bundle::parse(embedded_blob()).value()) after
// reporting a parse error.
[[nodiscard]] std::span<const std::uint8_t> embedded_blob() noexcept;

}  // namespace velinto::assets
