#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. the main build and all its tests (CTest), those labelled cpu_load
#      (they load every core themselves) alone after the others;
#   2. the tests marked for sanitizers, under AddressSanitizer and ThreadSanitizer
#      (reports from inside Debian libraries are filtered: log4cxx's mismatched
#      delete in its rolling appender, fontconfig's caches in scripts/lsan.supp and tsan.supp);
#   3. each fuzz target for a bounded time under AddressSanitizer (clang).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

bash scripts/setup.sh

# The four trees compile through the compiler cache: a run on a machine that
# has built this code before (another clone included: paths are taken
# relative to the clone) compiles only what changed.
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

echo "[${SECONDS} s] == build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug "${CACHE[@]}" >/dev/null
cmake --build build -j "$JOBS"
echo "[${SECONDS} s] == tests"
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 300 -LE cpu_load)
# Tests that load every core themselves run alone, after the others.
echo "[${SECONDS} s] == tests under load"
(cd build && ctest --output-on-failure --timeout 300 -L cpu_load)

for san in address thread; do
  echo "[${SECONDS} s] == sanitizer: $san"
  cmake -S . -B "build-$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVREL_SANITIZE=$san -DKAVREL_BENCH=OFF "${CACHE[@]}" >/dev/null
  cmake --build "build-$san" -j "$JOBS" --target sanitize_all
  (cd "build-$san" && ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0 \
     LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0 TSAN_OPTIONS=halt_on_error=1:suppressions=$ROOT/scripts/tsan.supp \
     ctest --output-on-failure -j "$JOBS" -L sanitize --timeout 300)
done

echo "[${SECONDS} s] == fuzz (${FUZZ_SECONDS}s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKAVREL_FUZZ=ON -DKAVREL_SANITIZE=address -DKAVREL_BENCH=OFF "${CACHE[@]}" >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz_all
shopt -s nullglob
# The targets are independent: run them side by side, a core each.
fuzz_one() {
  local f=$1 name corpus seeds
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=$(find "$ROOT" -path "*/fuzz_seeds/$name" -type d -not -path "$ROOT/build*" | head -n 1)
  if "$f" -max_total_time="$FUZZ_SECONDS" -timeout=10 -print_final_stats=0 "$corpus" ${seeds:+"$seeds"} \
       >"build-fuzz/$name.log" 2>&1; then
    echo "-- $name"
  else
    echo "-- $name FAILED"; tail -n 60 "build-fuzz/$name.log"; return 1
  fi
}
export -f fuzz_one
export ROOT FUZZ_SECONDS
printf '%s\n' build-fuzz/bin/fuzz_* | xargs -r -P "$JOBS" -I{} bash -c 'fuzz_one "$1"' _ {}
echo "[${SECONDS} s] == all tests passed"
