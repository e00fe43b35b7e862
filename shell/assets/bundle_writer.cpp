/*
 * Builds a bundle blob from source files: it validates the options and paths, compresses every
 * file in parallel, then lays out header, entry table, path bytes and data bytes in one pass.
 * Files are sorted by path before validation, so duplicate detection only compares neighbours and
 * the table order matches what the reader demands. compress_all() fills one result slot per file
 * index and reads them only after every thread has joined. Offsets are computed from the summed
 * sizes before any byte is written, so the blob is allocated once.
 */
#include "shell/assets/bundle_writer.h"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace velinto::assets {

namespace {

using format::store_le;

bool ends_with_any(std::string_view path, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(),
                     [&](std::string_view suffix) { return path.ends_with(suffix); });
}

// The encoder models text and fonts differently; the hint only changes the ratio.
BrotliEncoderMode mode_for(std::string_view path) {
  // Font extensions are tested first; any extension in neither list falls back to the generic
  // model.
  if (ends_with_any(path, {".woff", ".woff2", ".ttf", ".otf"})) return BROTLI_MODE_FONT;
  if (ends_with_any(path, {".html", ".js", ".css", ".svg", ".json", ".txt", ".map"})) return BROTLI_MODE_TEXT;
  return BROTLI_MODE_GENERIC;
}

Result<std::vector<std::uint8_t>> compress(const SourceFile& file, int quality) {
  const std::size_t bound = BrotliEncoderMaxCompressedSize(file.bytes.size());
  // A zero bound means the input is larger than the encoder can handle.
  if (bound == 0) return fail("asset " + file.path + ": too large to compress");
  std::vector<std::uint8_t> out(bound);
  std::size_t out_size = out.size();
  // The largest window: the biggest scripts are several megabytes.
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, mode_for(file.path), file.bytes.size(),
                             file.bytes.data(), &out_size, out.data())) {
    return fail("asset " + file.path + ": Brotli compression failed");
  }
  // Shrinks the worst-case buffer to the bytes actually produced.
  out.resize(out_size);
  return out;
}

// Compresses files[i] into results[i] on `threads` threads; the first failure is returned.
Result<std::vector<std::vector<std::uint8_t>>> compress_all(const std::vector<SourceFile>& files,
                                                            int quality, unsigned threads) {
  std::vector<std::vector<std::uint8_t>> results(files.size());
  std::vector<std::optional<std::string>> errors(files.size());
  // Largest first: the biggest script takes seconds at quality 11 and must not start last.
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted rather than files, so results and errors still land at each file's own
  // position. stable_sort keeps files of equal size in their incoming order, which is path order
  // when called from write_bundle.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return files[a].bytes.size() > files[b].bytes.size(); });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each thread claims the next position with an atomic post-increment, so each file is taken by
    // one thread only, and a thread stops once the counter passes the end.
    for (std::size_t n = next++; n < order.size(); n = next++) {
      const std::size_t i = order[n];
      try {
        auto compressed = compress(files[i], quality);
        if (compressed) {
          // Each slot is written only by the thread that claimed its index, so no lock is needed.
          results[i] = std::move(*compressed);
        } else {
          errors[i] = std::move(compressed.error());
        }
      } catch (const std::exception& e) {  // out of memory for the output buffer
        errors[i] = "asset " + files[i].path + ": " + e.what();
      }
    }
  };

  // hardware_concurrency() may report 0, hence the floor of 1.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // No more threads than files; an empty list still gets the calling thread.
  threads = std::min<std::size_t>(threads, std::max<std::size_t>(files.size(), 1));
  std::vector<std::thread> pool;
  try {
    // Starts at 1 because the calling thread also runs work().
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked is only slower.
  }
  work();
  // Joining before reading the slots makes every thread's writes visible here.
  for (std::thread& thread : pool) thread.join();

  // Errors are reported in file (path) order rather than the order in which threads hit them, so
  // the message is the same on every run.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (errors[i]) return fail(*errors[i]);
    // A slot with neither an error nor output is refused instead of being written as empty data.
    if (results[i].empty()) return fail("asset " + files[i].path + ": not compressed");
  }
  return results;
}

}  // namespace

bool is_script_path(std::string_view path) { return path.ends_with(".js"); }

format::Sha256 sha256(std::span<const std::uint8_t> bytes) {
  format::Sha256 digest{};
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  // GLib takes a signed length; feed large inputs in pieces.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  // With 1 GiB pieces each length fits in gssize. An empty input skips the loop and yields the
  // digest of no bytes.
  for (std::size_t done = 0; done < bytes.size(); done += kChunk) {
    const std::size_t n = std::min(kChunk, bytes.size() - done);
    g_checksum_update(checksum, bytes.data() + done, static_cast<gssize>(n));
  }
  gsize length = digest.size();
  // length starts at 32, the SHA-256 digest size, as the buffer capacity the call is given.
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  return digest;
}

Result<std::vector<std::uint8_t>> write_bundle(std::vector<SourceFile> files, const WriteOptions& options) {
  if (options.quality < BROTLI_MIN_QUALITY || options.quality > BROTLI_MAX_QUALITY) {
    return fail("Brotli quality must be within " + std::to_string(BROTLI_MIN_QUALITY) + ".." +
                std::to_string(BROTLI_MAX_QUALITY));
  }
  // entry_count is stored as a uint32 field.
  if (files.size() > UINT32_MAX) return fail("too many assets");
  // std::string's < compares bytewise, like the string_view comparison the reader uses to check
  // order.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!format::is_valid_path(files[i].path)) return fail("asset path not allowed: \"" + files[i].path + "\"");
    if (i > 0 && files[i - 1].path == files[i].path) return fail("asset path twice: " + files[i].path);
    // The same limit the reader enforces on original_size.
    if (files[i].bytes.size() > format::kMaxOriginalSize) return fail("asset too large: " + files[i].path);
  }

  auto compressed = compress_all(files, options.quality, options.threads);
  if (!compressed) return fail(compressed.error());

  std::uint64_t paths_size = 0;
  std::uint64_t data_size = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    paths_size += files[i].path.size();
    data_size += (*compressed)[i].size();
  }
  // For a.js, b.css and index.html, this is 32 + 3*72 = 248. The paths then take 4+5+10 = 19
  // bytes, so data starts at 267.
  const std::uint64_t table_end = format::kHeaderSize + files.size() * format::kEntrySize;
  const std::uint64_t blob_size = table_end + paths_size + data_size;

  std::vector<std::uint8_t> blob;
  try {
    // Zero-filled, so the reserved field and the hash of non-script entries stay zero without
    // explicit writes.
    blob.assign(blob_size, 0);
  } catch (const std::bad_alloc&) {
    return fail("out of memory for the asset bundle");
  }
  std::copy(format::kMagic.begin(), format::kMagic.end(), blob.begin() + format::kHeaderMagic);
  store_le<std::uint32_t>(&blob[format::kHeaderVersion], format::kBundleVersion);
  store_le<std::uint32_t>(&blob[format::kHeaderEntryCount], static_cast<std::uint32_t>(files.size()));
  store_le<std::uint64_t>(&blob[format::kHeaderBlobSize], blob_size);

  // Paths start right after the table and data right after all paths. Both cursors advance as each
  // record is written, in the same sorted order as the table.
  std::uint64_t path_cursor = table_end;
  std::uint64_t data_cursor = table_end + paths_size;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SourceFile& file = files[i];
    const std::vector<std::uint8_t>& stream = (*compressed)[i];
    std::uint8_t* record = &blob[format::kHeaderSize + i * format::kEntrySize];
    const bool script = is_script_path(file.path);

    store_le<std::uint64_t>(record + format::kEntryPathOffset, path_cursor);
    store_le<std::uint32_t>(record + format::kEntryPathLength, static_cast<std::uint32_t>(file.path.size()));
    store_le<std::uint32_t>(record + format::kEntryFlags, script ? format::kEntryIsScript : 0);
    store_le<std::uint64_t>(record + format::kEntryDataOffset, data_cursor);
    store_le<std::uint64_t>(record + format::kEntryDataSize, stream.size());
    store_le<std::uint64_t>(record + format::kEntryOriginalSize, file.bytes.size());
    if (script) {
      const format::Sha256 digest = sha256(file.bytes);
      std::copy(digest.begin(), digest.end(), record + format::kEntrySha256);
    }

    std::copy(file.path.begin(), file.path.end(), blob.begin() + static_cast<std::ptrdiff_t>(path_cursor));
    std::copy(stream.begin(), stream.end(), blob.begin() + static_cast<std::ptrdiff_t>(data_cursor));
    path_cursor += file.path.size();
    data_cursor += stream.size();
  }
  return blob;
}

}  // namespace velinto::assets
