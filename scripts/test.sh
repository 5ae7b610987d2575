#!/usr/bin/env bash
# Builds and runs the whole test suite twice: an optimised build (with the tests
# of the Python module, run by Debian's python3 against that build), then a
# debug build under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
if [ -d build/python/kormal ]; then
  KORMAL_BUILD=build /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKORMAL_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
