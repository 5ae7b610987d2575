#!/usr/bin/env bash
# Builds the program and runs the example case in examples/rotor; the results
# are left in examples/rotor/wyn/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target kormalw
mkdir -p examples/rotor/wyn
cd examples/rotor
status=0
../../build/kormalw || status=$?
echo "exit status $status; results in examples/rotor/wyn/:"
ls -l wyn | sed 1d
exit $status
