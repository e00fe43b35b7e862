#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR (make fuzz) for SECONDS each, one after the
# other, and prints each one's executions and coverage as libFuzzer counts them.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]   (every target when none is named)
# What a run finds stays in BUILD_DIR/fuzz-corpus/<target> for the next run; with
# FUZZ_MERGE=1 the fewest inputs among them that reach the same code (edges, not hit
# counts, to keep the corpus small) are folded into fuzz/corpus/<target>.
# A crash leaves its input in BUILD_DIR/fuzz-artifacts/ and makes the script fail.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds per target}
targets=(url_parse signin_request relay_headers relay_answer settings window_state bridge_request bridge_message)
(($# > 2)) && targets=("${@:3}")

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
total=0
failed=()
summary=()
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$work"
  echo "fuzzing $t for ${seconds}s"
  # New inputs go to the first folder; the repository's corpus is only read.
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  done_line=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")
  execs=${execs:-0}
  total=$((total + execs))
  result=ok
  if [ "$status" -ne 0 ]; then
    result="FAILED (exit $status, see $log)"
    failed+=("$t")
  fi
  summary+=("$(printf '%-16s %12s executions   cov %6s   ft %6s   corpus %-12s %s' "$t" "$execs" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result")")
  if [ "${FUZZ_MERGE:-0}" = 1 ] && [ "$status" -eq 0 ]; then
    "$build/fuzz_$t" -set_cover_merge=1 -use_counters=0 -max_len=4096 "fuzz/corpus/$t" "$work" >>"$log" 2>&1 ||
      echo "merging $t failed, see $log"
  fi
done

echo
printf '%s\n' "${summary[@]}"
echo "total: $total executions over ${#targets[@]} targets, ${seconds}s each"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]} (inputs in $build/fuzz-artifacts/)"
  exit 1
fi
