#!/usr/bin/env bash
# vendrix-render against gnuplot (pngcairo) drawing the same three curves, sin(x), x^2 and 1/x,
# with the same plane rectangle (100 pixels per unit about the origin) and one sample per pixel
# column, at 1920 x 1080 and 600 x 300, each on one core (taskset -c CORE) and on all the
# cores. The runs alternate (vendrix-render, gnuplot, then the same on all cores, and so on),
# so that the load of the machine weighs on both alike; each program runs as a whole process
# RUNS times, and the median wall and CPU (user + system) times and the ratios gnuplot /
# vendrix-render are printed, with the load average before and after. Goal: vendrix-render at
# least 4x faster than gnuplot on one core at 1920 x 1080, in wall time.
#
#   bench/vs-gnuplot/run.sh            (after a build into build/)
#   RUNS=21 CORE=3 VENDRIX_RENDER=/path/to/vendrix-render bench/vs-gnuplot/run.sh
#   BASELINE=/other/build/bin/vendrix-render bench/vs-gnuplot/run.sh
# BASELINE, another build of vendrix-render, runs in the same alternation and gets rows of its
# own, with its ratio to VENDRIX_RENDER, for comparing two builds on a busy machine.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
render="${VENDRIX_RENDER:-$here/../../build/bin/vendrix-render}"
baseline="${BASELINE:-}"
runs="${RUNS:-11}"
# The last core this process may use, unless told.
core="${CORE:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for program in "$render" $baseline; do
  if [ ! -x "$program" ]; then
    echo "run.sh: $program not found; build first (make)" >&2
    exit 1
  fi
done
for tool in gnuplot taskset; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run.sh: $tool not found; scripts/install-deps installs gnuplot-nox and util-linux" >&2
    exit 1
  fi
done

# Median of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One run of the command: "wall cpu" in milliseconds, appended to the file named first.
timed() {
  local file=$1 TIMEFORMAT='%3R %3U %3S'
  shift
  { time "$@" >/dev/null 2>&1; } 2>"$work/time"
  awk '{ printf "%.1f %.1f\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time" >>"$file"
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

# The median of column `column` (1 wall, 2 CPU) of a file of timed runs.
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores; one core is $core)"
printf '%-10s %-9s %-16s %10s %10s %10s %10s\n' size cores program "wall ms" "cpu ms" "wall x" "cpu x"
for size in 1920x1080 600x300; do
  width=${size%x*}
  height=${size#*x}
  gnuplot_script "$width" "$height" "$work/gnuplot.png" >"$work/plot.gp"
  rm -f "$work"/*.times
  programs=(vendrix gnuplot)
  [ -n "$baseline" ] && programs+=(baseline)
  for _ in $(seq "$runs"); do
    for cores in one all; do
      pin=()
      [ "$cores" = one ] && pin=(taskset -c "$core")
      timed "$work/vendrix-$cores.times" "${pin[@]}" "$render" --size "$size" \
        -o "$work/vendrix.png" 'sin(x) x^2 1/x'
      timed "$work/gnuplot-$cores.times" "${pin[@]}" gnuplot "$work/plot.gp"
      if [ -n "$baseline" ]; then
        timed "$work/baseline-$cores.times" "${pin[@]}" "$baseline" --size "$size" \
          -o "$work/baseline.png" 'sin(x) x^2 1/x'
      fi
    done
  done
  for cores in one all; do
    gwall=$(column_median "$work/gnuplot-$cores.times" 1)
    gcpu=$(column_median "$work/gnuplot-$cores.times" 2)
    for program in "${programs[@]}"; do
      wall=$(column_median "$work/$program-$cores.times" 1)
      cpu=$(column_median "$work/$program-$cores.times" 2)
      if [ "$program" = gnuplot ]; then
        printf '%-10s %-9s %-16s %10s %10s\n' "$size" "$cores" gnuplot "$wall" "$cpu"
        continue
      fi
      name=vendrix-render
      [ "$program" = baseline ] && name=baseline
      printf '%-10s %-9s %-16s %10s %10s %9sx %9sx\n' "$size" "$cores" "$name" "$wall" "$cpu" \
        "$(ratio "$gwall" "$wall")" "$(ratio "$gcpu" "$cpu")"
      if [ "$program" = baseline ]; then
        vwall=$(column_median "$work/vendrix-$cores.times" 1)
        printf '%-10s %-9s %-16s %10s\n' "$size" "$cores" "baseline/vendrix" "$(ratio "$wall" "$vwall")x"
      fi
    done
  done
  if [ "$size" = 1920x1080 ]; then
    one=$(ratio "$(column_median "$work/gnuplot-one.times" 1)" "$(column_median "$work/vendrix-one.times" 1)")
    awk -v r="$one" 'BEGIN { exit !(r >= 4) }' && goal=met || goal=MISSED
    echo "           goal: vendrix-render at least 4x faster on one core at 1920x1080: ${one}x, $goal"
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(median of $runs runs each, whole processes, alternating; x = gnuplot / program)"
