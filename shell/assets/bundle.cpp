/*
 * Validates a packed asset blob and builds an in-memory index over it, then decompresses single
 * entries on demand. parse() checks the header in a fixed order (length, magic, version, declared
 * size, reserved, entry count) and then each 72-byte table record, refusing the whole blob at the
 * first bad field. The resulting entries are views into the blob, not copies. find() relies on the
 * strict path order that parse() enforces, and read_entry() is the only place the Brotli streams
 * are decoded.
 */
#include "shell/assets/bundle.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace velinto::assets {

namespace {

using format::load_le;

// True when [offset, offset + size) lies inside a blob of blob_size bytes, without overflow.
bool in_range(std::uint64_t offset, std::uint64_t size, std::uint64_t blob_size) {
  // Testing offset first keeps blob_size - offset from wrapping. For example, offset 10, size 5
  // and blob 12 give 5 <= 2, which is false, whereas offset + size could overflow for huge values.
  return offset <= blob_size && size <= blob_size - offset;
}

std::string entry_error(std::size_t index, std::string_view what) {
  return "malformed asset bundle: entry " + std::to_string(index) + ": " + std::string(what);
}

}  // namespace

Result<Bundle> Bundle::parse(std::span<const std::uint8_t> blob) {
  const std::uint8_t* base = blob.data();
  const std::uint64_t blob_size = blob.size();
  // Checked before any field is read, so every fixed header offset below is in bounds.
  if (blob_size < format::kHeaderSize) return fail("malformed asset bundle: shorter than its header");
  if (std::memcmp(base + format::kHeaderMagic, format::kMagic.data(), format::kMagic.size()) != 0) {
    return fail("malformed asset bundle: bad magic");
  }
  const auto version = load_le<std::uint32_t>(base + format::kHeaderVersion);
  if (version != format::kBundleVersion) {
    return fail("malformed asset bundle: version " + std::to_string(version) + ", expected " +
                std::to_string(format::kBundleVersion));
  }
  const auto declared_size = load_le<std::uint64_t>(base + format::kHeaderBlobSize);
  // Any truncation or trailing byte fails here, so the later range checks compare against the true
  // blob size.
  if (declared_size != blob_size) {
    return fail("malformed asset bundle: header says " + std::to_string(declared_size) +
                " bytes, blob has " + std::to_string(blob_size));
  }
  if (load_le<std::uint64_t>(base + format::kHeaderReserved) != 0) {
    return fail("malformed asset bundle: reserved header field is not zero");
  }
  const auto count = load_le<std::uint32_t>(base + format::kHeaderEntryCount);
  // count is widened before multiplying, so even 0xFFFFFFFF entries cannot overflow. This check
  // also bounds the reserve() and the record pointers below.
  if (!in_range(format::kHeaderSize, std::uint64_t{count} * format::kEntrySize, blob_size)) {
    return fail("malformed asset bundle: " + std::to_string(count) + " entries do not fit");
  }

  Bundle bundle;
  try {
    bundle.entries_.reserve(count);
  } catch (const std::bad_alloc&) {
    return fail("malformed asset bundle: out of memory for the entry table");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = base + format::kHeaderSize + i * format::kEntrySize;
    const auto path_offset = load_le<std::uint64_t>(record + format::kEntryPathOffset);
    const auto path_length = load_le<std::uint32_t>(record + format::kEntryPathLength);
    const auto flags = load_le<std::uint32_t>(record + format::kEntryFlags);
    const auto data_offset = load_le<std::uint64_t>(record + format::kEntryDataOffset);
    const auto data_size = load_le<std::uint64_t>(record + format::kEntryDataSize);
    const auto original_size = load_le<std::uint64_t>(record + format::kEntryOriginalSize);

    // Range checks come before any byte of the path or data is touched. A path_length of zero
    // passes here and is refused by is_valid_path.
    if (!in_range(path_offset, path_length, blob_size)) return fail(entry_error(i, "path out of range"));
    if (!in_range(data_offset, data_size, blob_size)) return fail(entry_error(i, "data out of range"));
    if ((flags & ~format::kEntryIsScript) != 0) return fail(entry_error(i, "unknown flags"));
    if (original_size > format::kMaxOriginalSize) return fail(entry_error(i, "original size too large"));

    BundleEntry entry;
    entry.path = std::string_view(reinterpret_cast<const char*>(base + path_offset), path_length);
    if (!format::is_valid_path(entry.path)) return fail(entry_error(i, "invalid path"));
    // Requiring each path to be strictly greater than the previous one proves both sorted order
    // and uniqueness in one comparison, which find() depends on.
    if (!bundle.entries_.empty() && !(bundle.entries_.back().path < entry.path)) {
      return fail(entry_error(i, "paths not sorted or not unique"));
    }
    entry.compressed = blob.subspan(data_offset, data_size);
    entry.original_size = original_size;
    entry.is_script = (flags & format::kEntryIsScript) != 0;
    // Copied for every entry; for non-scripts the writer leaves these bytes zero.
    std::memcpy(entry.sha256.data(), record + format::kEntrySha256, entry.sha256.size());
    bundle.entries_.push_back(entry);
  }
  return bundle;
}

const BundleEntry* Bundle::find(std::string_view path) const {
  // Binary search for the first entry not less than path. Because paths are unique, only that
  // entry can match.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                                   [](const BundleEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

std::vector<Sha256> Bundle::script_hashes() const {
  std::vector<Sha256> hashes;
  for (const BundleEntry& entry : entries_) {
    if (entry.is_script) hashes.push_back(entry.sha256);
  }
  return hashes;
}

Result<std::vector<std::uint8_t>> read_entry(const BundleEntry& entry) {
  std::vector<std::uint8_t> out;
  try {
    // For entries from parse(), original_size is at most kMaxOriginalSize, so this allocation is
    // bounded. The buffer has exactly the expected size, so a stream that decodes to more bytes
    // makes the decoder fail instead of growing it.
    out.resize(entry.original_size);
  } catch (const std::bad_alloc&) {
    return fail("asset " + std::string(entry.path) + ": out of memory");
  }
  // In: the capacity of out. Out: the number of bytes the decoder actually wrote.
  std::size_t decoded_size = out.size();
  // An empty file still has a (tiny) Brotli stream; the decoder wants a non-null buffer.
  std::uint8_t empty_sink = 0;
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &decoded_size,
                              out.empty() ? &empty_sink : out.data());
  // Success alone is not enough, since a stream that decodes to fewer bytes than original_size
  // also succeeds; the written count must match too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry.original_size) {
    return fail("asset " + std::string(entry.path) + ": damaged compressed data");
  }
  return out;
}

}  // namespace velinto::assets
