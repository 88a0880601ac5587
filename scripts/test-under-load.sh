#!/usr/bin/env bash
# Runs the test command on a fresh clone of this repository's HEAD while
# another load keeps every core busy (and memory and the disk with them):
# run it before landing a change to timing, threads or processes.
#   scripts/test-under-load.sh [rounds]
# LOAD overrides the load's stress-ng arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
ROUNDS=${1:-1}
LOAD=${LOAD:-"--cpu 0 --vm 4 --vm-bytes 1G --hdd 2"}

bash scripts/setup.sh

work=$(mktemp -d /tmp/kavrel-under-load-XXXXXX)
stress=""
cleanup() {
  [ -n "$stress" ] && kill "$stress" 2>/dev/null && wait "$stress" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2086
stress-ng $LOAD --temp-path "$work" --quiet &
stress=$!

for round in $(seq 1 "$ROUNDS"); do
  clone="$work/round-$round"
  git clone -q "$ROOT" "$clone"
  git -C "$clone" checkout -q "$(git -C "$ROOT" rev-parse HEAD)"
  echo "== round $round of $ROUNDS: $(git -C "$clone" log --oneline -1)"
  start=$(date +%s)
  if ! bash "$clone/scripts/test.sh" >"$work/round-$round.log" 2>&1; then
    cp "$work/round-$round.log" "$ROOT/test-under-load-round-$round.log"
    # The screenshots the tests wrote, for the failures' own pictures.
    for tree in build build-address build-thread; do
      [ -d "$clone/$tree/artifacts" ] && mkdir -p "$ROOT/test-under-load-round-$round-artifacts" &&
        cp -r "$clone/$tree/artifacts" "$ROOT/test-under-load-round-$round-artifacts/$tree"
    done
    echo "== round $round FAILED after $(( $(date +%s) - start )) s; log: test-under-load-round-$round.log"
    grep -E "FAILED|Failed|\*\*\*Timeout" "$work/round-$round.log" | tail -n 40
    exit 1
  fi
  echo "== round $round passed in $(( $(date +%s) - start )) s"
  rm -rf "$clone"
done
