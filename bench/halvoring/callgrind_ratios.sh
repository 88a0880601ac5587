#!/bin/bash
# The rewrite's cost over a bare TinyXML parse and print in instructions, one
# iteration of each benchmark counted by callgrind: repeatable on a busy
# machine, where the times of bench_halvoring_rewrite wander.
# Usage: callgrind_ratios.sh [path/to/bench_halvoring_rewrite]
set -euo pipefail
BIN=${1:-build/bin/bench_halvoring_rewrite}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
count() {  # benchmark name -> instructions inside the benchmark function
  valgrind --tool=callgrind --callgrind-out-file="$OUT/$2" --toggle-collect='*BM_*' "$BIN" \
    --benchmark_filter="^$1\$" --benchmark_min_time=0.000001 >/dev/null 2>&1
  grep -E '^(summary|totals):' "$OUT/$2" | head -1 | awk '{print $2}'
}
for kind in 0 1; do
  bare=$(count "BM_TinyXmlParsePrint/$kind" "p$kind") &&
  full=$(count "BM_RewriteFull/$kind" "r$kind") &&
  awk -v k="$kind" -v b="$bare" -v f="$full" 'BEGIN {
    printf "%s: rewrite %d / parse+print %d instructions = %.2fx\n",
      (k == 0 ? "PlayURL records" : "DirectPlayURL records"), f, b, f / b }'
done
