#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$(nproc)"
cd build/bin
echo "== text conversion throughput"
./bench_codepage --benchmark_min_time=0.05
