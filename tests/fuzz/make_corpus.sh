#!/usr/bin/env bash
# Seeds the fuzz corpora from the example case, the reference cases and the
# regression inputs kept in tests/data/regressions/:
#   OUT/case/         one whole case per seed (the format of case_input.h)
#   OUT/free_format/  every input file, behind a byte that chooses the shape
#                     of the records (see fuzz_free_format.cpp)
#   OUT/plot/         result files of the reference cases behind the byte that
#                     chooses their reader (see fuzz_plot_readers.cpp)
# Usage: tests/fuzz/make_corpus.sh OUT
set -euo pipefail
out="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$out/case" "$out/free_format" "$out/plot"

# A case folder (with dan/aanazwa) as one seed.
case_seed() {
  local dan="$1" target="$2"
  local name
  name="$(sed -n 10p "$dan/aanazwa" | cut -c1-8)"
  name="$(printf '%-8s' "$name")"
  {
    cat "$dan/aanazwa"
    for ext in dst wdy gab gaf gau; do
      printf '@@\n'
      [ -f "$dan/$name.$ext" ] && cat "$dan/$name.$ext"
    done
  } > "$target"
}

n=0
for dan in "$here"/examples/*/dan "$here"/tests/data/cases/*/dan; do
  [ -f "$dan/aanazwa" ] || continue
  n=$((n + 1))
  case_seed "$dan" "$out/case/seed-$n"
done

# A few record shapes: 1 to 8 items, integers and reals mixed, with or
# without a header line first (bit 7).
m=0
for file in "$here"/examples/*/dan/* "$here"/tests/data/cases/*/dan/*; do
  for shape in '\x3d' '\x06' '\x0f' '\x07' '\x88'; do
    m=$((m + 1))
    { printf "$shape"; cat "$file"; } > "$out/free_format/seed-$m"
  done
done

# Orbit files (reader 0), reports (1) and run logs (3) of the reference
# results, and a sweep table (2) with an infinite row.
p=0
for file in "$here"/tests/data/cases/*/expected/wyn/*; do
  case "$file" in
    *.tra) reader='\x01' ;;
    *.sld) reader='\x03' ;;
    *.amp) continue ;;
    *) reader='\x00' ;;
  esac
  p=$((p + 1))
  { printf "$reader"; cat "$file"; } > "$out/plot/seed-$p"
done
{
  printf '\x02'
  printf 'rpm,x amplitude [m 0-peak],x phase [deg],y amplitude [m 0-peak],y phase [deg],semi-major axis [m 0-peak],semi-minor axis [m 0-peak],major axis angle [deg],whirl\n'
  printf '3000,1e-05,10,2e-05,100,2.1e-05,0.9e-05,80,forward\n'
  printf '6000,inf,nan,inf,nan,nan,nan,nan,none\n'
} > "$out/plot/seed-sweep"

# What the fuzzers found before: kept as seeds as well.
for kind in case free_format; do
  for input in "$here/tests/data/regressions/$kind"/*; do
    [ -f "$input" ] || continue
    case "$input" in *.expected) continue ;; esac
    cp "$input" "$out/$kind/regression-$(basename "$input")"
  done
done
echo "corpus: $(ls "$out/case" | wc -l) cases, $(ls "$out/free_format" | wc -l) files, $(ls "$out/plot" | wc -l) result files in $out"
