#!/usr/bin/env bash
# vendrix-render writing one graph of three curves, sin(x), x^2/4 and cos(3*x), as PNG, SVG and
# PDF at 1920 x 1080 and 600 x 300. Each run is a whole process, RUNS times; the median wall time
# of each format, its ratio to the PNG's and the file's size are printed. Goals at 1920 x 1080:
# the SVG and the PDF take at most twice the PNG's time, and the SVG is smaller than 2 MB.
#
#   bench/vector/run.sh            (after a build into build/)
#   RUNS=21 VENDRIX_RENDER=/path/to/vendrix-render bench/vector/run.sh
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
render="${VENDRIX_RENDER:-$here/../../build/bin/vendrix-render}"
runs="${RUNS:-11}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ ! -x "$render" ]; then
  echo "run.sh: $render not found; build first (make)" >&2
  exit 1
fi

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Wall time of one run, in milliseconds; a failed run ends the benchmark.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e6 }'
}

printf '%-10s %-6s %10s %8s %12s\n' size format ms ratio bytes
for size in 1920x1080 600x300; do
  png_ms=""
  for format in png svg pdf; do
    out="$work/graph.$format"
    ms=$(for _ in $(seq "$runs"); do
      time_ms "$render" --size "$size" -o "$out" "sin(x) x^2/4 cos(3*x)"
    done | median)
    [ -z "$png_ms" ] && png_ms=$ms
    ratio=$(awk -v a="$ms" -v b="$png_ms" 'BEGIN { printf "%.2f", a / b }')
    printf '%-10s %-6s %10s %8s %12s\n' "$size" "$format" "$ms" "$ratio" "$(stat -c %s "$out")"
  done
done
