#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for SECONDS (20 by default) from its seed
# corpus in tests/data/fuzz/<target>/, and prints its runs and coverage. A crash, a
# leak or a failed property fails the run; the input that did it is kept in
# build/fuzz/findings/.
#   tools/testing/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
mkdir -p build/fuzz/findings
status=0
for binary in build/fuzz/bin/fuzz_*; do
  target=${binary##*/fuzz_}
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=tests/data/fuzz/$target
  log=build/fuzz/$target.log
  if ASAN_OPTIONS=detect_leaks=1 "$binary" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="build/fuzz/findings/$target-" -timeout=10 -rss_limit_mb=2048 \
       "$corpus" $( [[ -d "$seeds" ]] && echo "$seeds" ) >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
    printf '%-16s %10s runs  %7s per second  %s\n' "$target" "$runs" "$per_second" "$coverage"
  else
    echo "$target: FAILED, see $log and build/fuzz/findings/" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
done
exit $status
