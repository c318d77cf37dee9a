#!/usr/bin/env bash
# Compares the conformance trace of our platform layer with the one of the real interfaces.
# Usage: compare.sh OURS_PROGRAM KNOWN_DIFFERENCES REFERENCE_COMMAND...
# Lines of a case named in KNOWN_DIFFERENCES (first word of each line that is not a comment)
# are left out of the comparison, but such a case must still differ: a listed difference that
# has gone away is reported, so the list stays true.
set -euo pipefail
ours_program=$1 known=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$ours_program" >"$work/ours"
"$@" | tr -d '\r' >"$work/reference"
grep -v '^\s*\(#\|$\)' "$known" | awk '{print $1}' >"$work/listed" || true

status=0
while read -r name; do
  if diff -q <(grep "^$name: " "$work/ours") <(grep "^$name: " "$work/reference") >/dev/null; then
    echo "compare: \"$name\" is listed as a known difference but both traces agree" >&2
    status=1
  fi
done <"$work/listed"

filter() { grep -v -F -f <(sed 's/$/: /' "$work/listed") "$1" || true; }
if ! diff -u --label "reference (real interfaces)" --label "ours (platform layer)" \
    <(filter "$work/reference") <(filter "$work/ours"); then
  echo "compare: the traces differ (lines with - are the real interfaces', + ours)" >&2
  status=1
fi
[ -s "$work/ours" ] && [ -s "$work/reference" ] || { echo "compare: an empty trace" >&2; status=1; }
exit "$status"
