#!/usr/bin/env bash
# The benchmarks: asset serving (Google Benchmark) and the program's start-up under Xvfb.
# Figures vary with the machine's load: compare runs made side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

echo "== asset serving (time per request, decompression included)"
"$build/assets_bench" --benchmark_min_time=0.5

echo "== start-up and web layers"
VELINTO_BINARY="$PWD/$build/velinto" dbus-run-session -- xvfb-run -a \
  npx vitest run --config vitest.bench.config.ts
