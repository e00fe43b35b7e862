// Layout of the packed web application blob, shared by the packer (writer) and the shell (reader).
//
// The blob is built at compile time and linked into the program, so the reader never has to
// cope with another version: a mismatch means a broken build and is refused as malformed.
//
// All integers are little-endian and unsigned, read byte by byte (no alignment is assumed).
//
//   Blob :=
//     header        32 bytes
//     entry table   entry_count * 72 bytes, sorted by path (bytewise), paths unique
//     path bytes    the entries' paths, back to back, not NUL-terminated
//     data bytes    the entries' Brotli streams, back to back
//
//   Header :=
//     magic          8 bytes   "VLNTPAK1"
//     version        uint32    kBundleVersion
//     entry_count    uint32
//     blob_size      uint64    size of the whole blob; a truncated blob fails this check first
//     reserved       uint64    zero
//
//   Entry :=
//     path_offset    uint64    from the start of the blob
//     path_length    uint32    1..kMaxPathLength
//     flags          uint32    kEntryIsScript or 0; other bits are refused
//     data_offset    uint64    from the start of the blob
//     data_size      uint64    size of the Brotli stream
//     original_size  uint64    size after decompression, at most kMaxOriginalSize
//     sha256         32 bytes  SHA-256 of the original bytes when kEntryIsScript, else zero
//
// A path is relative to the web build's root, uses "/" separators, and has no empty,
// "." or ".." segment (e.g. "index.html", "assets/index-ClcmRn3V.js").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velinto::assets::format {

inline constexpr std::string_view kMagic = "VLNTPAK1";
inline constexpr std::uint32_t kBundleVersion = 1;

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kEntrySize = 72;

// Header field offsets.
inline constexpr std::size_t kHeaderMagic = 0;
inline constexpr std::size_t kHeaderVersion = 8;
inline constexpr std::size_t kHeaderEntryCount = 12;
inline constexpr std::size_t kHeaderBlobSize = 16;
inline constexpr std::size_t kHeaderReserved = 24;

// Entry field offsets, relative to the entry.
inline constexpr std::size_t kEntryPathOffset = 0;
inline constexpr std::size_t kEntryPathLength = 8;
inline constexpr std::size_t kEntryFlags = 12;
inline constexpr std::size_t kEntryDataOffset = 16;
inline constexpr std::size_t kEntryDataSize = 24;
inline constexpr std::size_t kEntryOriginalSize = 32;
inline constexpr std::size_t kEntrySha256 = 40;

inline constexpr std::uint32_t kEntryIsScript = 1u << 0;

inline constexpr std::size_t kMaxPathLength = 4096;
// Every file of the web build is far below this; a larger size can only come from a damaged
// blob and would otherwise make the reader allocate whatever the damage says.
inline constexpr std::uint64_t kMaxOriginalSize = std::uint64_t{1} << 30;

using Sha256 = std::array<std::uint8_t, 32>;

// Whether `path` may name an entry (see the path rule above). Both sides check it: the writer
// so that a bad file name fails the build, the reader so that lookups never see one.
[[nodiscard]] constexpr bool is_valid_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathLength) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (segment.find('\0') != std::string_view::npos) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

template <class T>
[[nodiscard]] inline T load_le(const std::uint8_t* bytes) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
  return value;
}

template <class T>
inline void store_le(std::uint8_t* bytes, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace velinto::assets::format
