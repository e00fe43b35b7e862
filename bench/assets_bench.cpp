// Time per request for the embedded web application, decompression included: the largest
// script (the worst case of a page load) and the entry document (every navigation).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/assets/asset_server.h"
#include "shell/assets/embedded.h"

namespace velinto::assets {
namespace {

// Parsed once on first use and shared by all three benchmarks, so the timed loops measure only
// respond(). A bundle that fails to parse ends the run with its error instead of benchmarking
// nothing.
const AssetServer& server() {
  static const AssetServer instance = [] {
    auto bundle = Bundle::parse(embedded_blob());
    if (!bundle) {
      std::fprintf(stderr, "embedded bundle: %s\n", bundle.error().c_str());
      std::exit(1);
    }
    return AssetServer(std::move(*bundle));
  }();
  return instance;
}

// Picks the script with the largest decompressed size. Because the comparison is strict, a tie
// keeps the first such entry in bundle order. Returns nullptr when no entry is a script.
const BundleEntry* largest_script() {
  const BundleEntry* largest = nullptr;
  for (const BundleEntry& entry : server().bundle()) {
    if (entry.is_script && (largest == nullptr || entry.original_size > largest->original_size)) largest = &entry;
  }
  return largest;
}

void serve(benchmark::State& state, const std::string& path) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    Response response = server().respond(path);
    if (response.status != 200) {
      state.SkipWithError(("status " + std::to_string(response.status) + " for " + path).c_str());
      return;
    }
    bytes = response.body.size();
    benchmark::DoNotOptimize(response.body.data());
  }
  // bytes holds the body size from the last iteration. Every iteration serves the same path, so
  // iterations times that size is the total served.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(path + " (" + std::to_string(bytes) + " bytes)");
}

void BM_LargestScript(benchmark::State& state) {
  const BundleEntry* script = largest_script();
  if (script == nullptr) {
    state.SkipWithError("the embedded bundle has no script");
    return;
  }
  // Bundle paths have no leading slash, so one is added to form a request path.
  serve(state, "/" + std::string(script->path));
}
BENCHMARK(BM_LargestScript)->Unit(benchmark::kMicrosecond);

void BM_EntryDocument(benchmark::State& state) { serve(state, "/"); }
BENCHMARK(BM_EntryDocument)->Unit(benchmark::kMicrosecond);

// Times parsing alone, to set against the serving benchmarks that reuse one parsed bundle.
void BM_ParseEmbeddedBundle(benchmark::State& state) {
  for (auto _ : state) {
    auto bundle = Bundle::parse(embedded_blob());
    benchmark::DoNotOptimize(bundle);
  }
}
BENCHMARK(BM_ParseEmbeddedBundle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velinto::assets

BENCHMARK_MAIN();
