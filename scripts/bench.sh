#!/usr/bin/env bash
# Builds the benchmarks (Release, -DKORMAL_BENCH=ON, in build-bench/) and runs
# them: the band solver against LAPACK's zgbsv, the removal of fixed degrees of
# freedom, and whole runs of the program on generated cases of 10 000, 100 000
# and 200 000 shaft elements (time and peak memory). LAPACK, Google Benchmark
# and GNU time are needed for the benchmarks only, never by the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
missing=()
ls /usr/lib/*/liblapack.so >/dev/null 2>&1 || missing+=(liblapack-dev)
ls /usr/lib/*/cmake/benchmark/benchmarkConfig.cmake >/dev/null 2>&1 || missing+=(libbenchmark-dev)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKORMAL_BENCH=ON -DKORMAL_TESTS=OFF \
  -DKORMAL_TOOLS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target kormalw kormal-gencase bench_cband bench_boundary bench_run

echo "== band solver against zgbsv (median of 5)"
build-bench/bench/bench_cband --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 2>&1 | grep -E 'Benchmark|median'
echo "== removal and restoration of fixed degrees of freedom, n = 400 000"
build-bench/bench/bench_boundary 2>&1 | grep -E 'Benchmark|BM_'
echo "== whole runs"
build-bench/bench/bench_run 2>&1 | grep -E 'Benchmark|BM_'

echo "== whole runs under /usr/bin/time (best of 3)"
exe="$(pwd)/build-bench/kormalw"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for n in 10000 100000 200000; do
  build-bench/bench/kormal-gencase "$scratch/c$n" "$n"
  best=""
  for _ in 1 2 3; do
    out="$( (cd "$scratch/c$n" && /usr/bin/time -f '%e %M' "$exe" >/dev/null) 2>&1 | tail -1 )" || true
    t="${out% *}"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best="$t"; rss="${out#* }"; fi
  done
  echo "nelem $n: ${best} s, peak ${rss} KiB"
done
