#!/usr/bin/env bash
# The benchmarks: asset serving (Google Benchmark), the notes folder commands against plain
# references, and the program under Xvfb (start-up, idle polling, page opening and typing, the bridge).
# Figures vary with the machine's load: compare runs made side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

echo "== asset serving (time per request, decompression included)"
"$build/assets_bench" --benchmark_min_time=0.5

echo "== notes folder commands against plain references"
"$build/store_bench"

echo "== start-up, bridge and web layers"
VELINTO_BINARY="$PWD/$build/velinto" VELINTO_REFERENCE="$PWD/$build/reference_window" dbus-run-session -- xvfb-run -a \
  npx vitest run --config vitest.bench.config.ts
