#!/usr/bin/env bash
# vendrix-render against gnuplot (pngcairo) drawing the same three curves, sin(x), x^2 and 1/x,
# with the same plane rectangle (100 pixels per unit about the origin) and one sample per pixel
# column, at 1920 x 1080 and 600 x 300. Each program runs as a whole process RUNS times; the
# median wall time of each and their ratio are printed. Goal: vendrix-render at least 3x faster
# at 1920 x 1080.
#
#   bench/vs-gnuplot/run.sh            (after a build into build/)
#   RUNS=21 VENDRIX_RENDER=/path/to/vendrix-render bench/vs-gnuplot/run.sh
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
if ! command -v gnuplot >/dev/null 2>&1; then
  echo "run.sh: gnuplot not found; scripts/install-deps installs gnuplot-nox" >&2
  exit 1
fi

# Median of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Wall time of one run of the command, in milliseconds.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 )) | awk '{ printf "%.3f\n", $1 / 1000 }'
}

gnuplot_script() {
  local width=$1 height=$2 out=$3
  local xr yr
  xr=$(awk -v w="$width" 'BEGIN { print w / 200 }')
  yr=$(awk -v h="$height" 'BEGIN { print h / 200 }')
  cat <<GNUPLOT
set terminal pngcairo size $width,$height
set output '$out'
set samples $width
set xrange [-$xr:$xr]
set yrange [-$yr:$yr]
set grid
set xzeroaxis
set yzeroaxis
plot sin(x), x**2, 1/x
GNUPLOT
}

printf '%-10s %14s %14s %8s\n' size vendrix-render gnuplot ratio
for size in 1920x1080 600x300; do
  width=${size%x*}
  height=${size#*x}
  gnuplot_script "$width" "$height" "$work/gnuplot.png" >"$work/plot.gp"
  vendrix=$(for _ in $(seq "$runs"); do
    time_ms "$render" --size "$size" -o "$work/vendrix.png" 'sin(x) x^2 1/x'
  done | median)
  gnuplot=$(for _ in $(seq "$runs"); do
    time_ms gnuplot "$work/plot.gp"
  done | median)
  ratio=$(awk -v a="$gnuplot" -v b="$vendrix" 'BEGIN { printf "%.2f", a / b }')
  printf '%-10s %11s ms %11s ms %7sx\n' "$size" "$vendrix" "$gnuplot" "$ratio"
  if [ "$size" = 1920x1080 ]; then
    awk -v r="$ratio" 'BEGIN { exit !(r >= 3) }' && goal=met || goal=MISSED
    echo "           goal: vendrix-render at least 3x faster at 1920x1080: $goal"
  fi
done
echo "(median of $runs runs each, whole processes, wall time)"
