// Packs the built web application (vite's output folder) into the blob that the program
// embeds. Run by the build (cmake/assets.cmake):
//
//   asset_packer [--quality N] [--threads N] <web-dist-folder> <output-blob>
//
// The output is replaced only once complete, so a failed run never leaves a blob that the
// build would take as up to date.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/assets/bundle_writer.h"
#include "shell/result.h"

namespace fs = std::filesystem;
using velinto::Result;
using velinto::fail;
using velinto::assets::SourceFile;
using velinto::assets::WriteOptions;

namespace {

// The parsed command line: the web build folder, the blob path, and the options passed to
// write_bundle.
struct Arguments {
  fs::path dist;
  fs::path output;
  WriteOptions options;
};

// Accepts only a whole decimal string in 0..1024. "12x" fails because end stops at 'x', an empty
// string fails because end equals text, and an out-of-range strtol result fails the bound check.
Result<int> parse_number(std::string_view flag, const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 1024) {
    return fail(std::string(flag) + ": not a number: " + text);
  }
  return static_cast<int>(value);
}

Result<Arguments> parse_arguments(int argc, char** argv) {
  Arguments args;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A flag given as the last argument fails the i + 1 < argc test and is reported by the next
    // branch as an unknown option.
    if ((arg == "--quality" || arg == "--threads") && i + 1 < argc) {
      auto value = parse_number(arg, argv[++i]);
      if (!value) return fail(value.error());
      if (arg == "--quality") {
        args.options.quality = *value;
      } else {
        args.options.threads = static_cast<unsigned>(*value);
      }
    } else if (arg.starts_with("--")) {
      return fail("unknown option " + std::string(arg));
    } else {
      positional.push_back(argv[i]);
    }
  }
  // Exactly two positional arguments are required, the folder first and the output second.
  if (positional.size() != 2) {
    return fail("usage: asset_packer [--quality N] [--threads N] <web-dist-folder> <output-blob>");
  }
  args.dist = positional[0];
  args.output = positional[1];
  return args;
}

Result<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path.string());
  // The extra parentheses keep the declaration from parsing as a function.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only badbit marks a read error, since reaching end of file is normal here.
  if (in.bad()) return fail("cannot read " + path.string());
  return bytes;
}

Result<std::vector<SourceFile>> collect(const fs::path& dist) {
  std::error_code ec;
  // The error_code overloads report a missing path as false instead of throwing.
  if (!fs::is_directory(dist, ec)) {
    return fail(dist.string() + " is not a folder: build the web application first (npx vite build)");
  }
  if (!fs::is_regular_file(dist / "index.html", ec)) {
    // Every unknown route is answered with the entry document; without it nothing loads.
    return fail(dist.string() + " has no index.html: build the web application first (npx vite build)");
  }
  std::vector<SourceFile> files;
  // increment(ec) stops the loop on a listing error, and ec is checked after the loop.
  for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto bytes = read_file(it->path());
    if (!bytes) return fail(bytes.error());
    // Names are relative to dist with forward slashes, so dist/assets/app.js is stored as
    // "assets/app.js".
    files.push_back(SourceFile{it->path().lexically_relative(dist).generic_string(), std::move(*bytes)});
  }
  if (ec) return fail("cannot list " + dist.string() + ": " + ec.message());
  return files;
}

Result<void> write_atomically(const fs::path& output, const std::vector<std::uint8_t>& blob) {
  // The partial file sits beside the output, so the rename stays within one folder.
  const fs::path partial = output.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    // Closing before the check lets a failed flush show up in the stream state.
    out.close();
    if (!out) return fail("cannot write " + partial.string());
  }
  std::error_code ec;
  fs::rename(partial, output, ec);
  if (ec) return fail("cannot replace " + output.string() + ": " + ec.message());
  return {};
}

Result<void> run(const Arguments& args) {
  const auto started = std::chrono::steady_clock::now();
  auto files = collect(args.dist);
  if (!files) return fail(files.error());
  // The count and total size are taken before the files are moved into write_bundle.
  const std::size_t count = files->size();
  std::uint64_t original = 0;
  for (const SourceFile& file : *files) original += file.bytes.size();

  auto blob = velinto::assets::write_bundle(std::move(*files), args.options);
  if (!blob) return fail(blob.error());
  if (auto written = write_atomically(args.output, *blob); !written) return written;

  // Covers collecting, bundling and writing.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("asset_packer: %zu files, %llu -> %zu bytes (quality %d) in %.2f s\n", count,
              static_cast<unsigned long long>(original), blob->size(), args.options.quality, seconds);
  return {};
}

}  // namespace

// Exit status 2 means bad arguments, 1 means a failed run or an exception, and 0 means the blob
// was written.
int main(int argc, char** argv) {
  try {
    auto args = parse_arguments(argc, argv);
    if (!args) {
      std::fprintf(stderr, "asset_packer: %s\n", args.error().c_str());
      return 2;
    }
    if (auto done = run(*args); !done) {
      std::fprintf(stderr, "asset_packer: %s\n", done.error().c_str());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "asset_packer: %s\n", e.what());
    return 1;
  }
}
