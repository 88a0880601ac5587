#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the demo: kavrel_demo
# drives each part that has landed against the testbed's stand-in servers
# on 127.0.0.1 and leaves what it made under build/demo-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$(nproc)"
# "qorkavrel://" links (xdg-open, a browser) now start the built client.
bash scripts/install-url-protocol.sh build/bin/Kavrel
out="$PWD/build/demo-output"
status=0
(cd build/bin && ./kavrel_demo --out "$out") || status=$?
echo
echo "Demo outputs: $out"
ls -1 "$out" | sed 's/^/  /'
exit "$status"
