#!/usr/bin/env bash
# The Win32 calls, messages and styles that the program and its window framework use (the names
# of platform/win32.h found in winapi/, func_graph/ and app/) held against the list in this
# folder's README.md and against the trace: a name in use without a line in the list, a listed
# name no longer in use, a line naming a case the trace does not have, or a listed name that
# trace.cpp never mentions fails.
# Usage: coverage.sh ROOT [STAMP]   (STAMP is touched when everything agrees)
set -euo pipefail
root=$1 stamp=${2:-}
here=$root/tests/conformance
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Functions, and every constant: messages, notifications, styles, flags, keys, metrics, stock
# objects, colours and resources (the macros that only pack and unpack numbers are left out).
{
  grep -oE '^(const )?[A-Za-z_][A-Za-z0-9_]* \**[A-Z][A-Za-z0-9]*\(' "$root/platform/win32.h" |
    grep -vE '^(using|constexpr|inline|return) ' | sed -E 's/.*[ *]([A-Za-z0-9]+)\($/\1/'
  grep -oE '^(constexpr [A-Za-z_]+|inline [A-Za-z_]+ const) [A-Z][A-Z0-9_]* =' \
    "$root/platform/win32.h" | awk '{print $(NF-1)}'
} | sort -u >"$work/declared"

find "$root/winapi" "$root/func_graph" "$root/app" -name '*.cpp' -o -name '*.h' |
  xargs grep -ohwE '[A-Za-z_][A-Za-z0-9_]*' | sort -u >"$work/words"
comm -12 "$work/declared" "$work/words" >"$work/used"

grep -oE '^- `[A-Za-z0-9_]+`: .*' "$here/README.md" >"$work/lines" || true
sed -E 's/^- `([A-Za-z0-9_]+)`.*/\1/' "$work/lines" | sort >"$work/listed"

status=0
complain() { echo "coverage: $*" >&2; status=1; }
while read -r name; do complain "$name is used by the program but not listed in README.md"; done \
  < <(comm -23 "$work/used" "$work/listed")
while read -r name; do complain "$name is listed in README.md but no longer used"; done \
  < <(comm -13 "$work/used" "$work/listed")
while read -r name; do complain "$name is listed twice in README.md"; done < <(uniq -d "$work/listed")
while IFS= read -r line; do
  name=$(sed -E 's/^- `([A-Za-z0-9_]+)`.*/\1/' <<<"$line")
  grep -qw "$name" "$here/trace.cpp" || complain "$name: trace.cpp never uses it"
  for case in $(sed -E 's/^[^:]*: //; s/[ ,]+/ /g' <<<"$line"); do
    grep -qF "{\"$case\"," "$here/trace.cpp" || complain "$name: the trace has no case \"$case\""
  done
done <"$work/lines"
[ -s "$work/used" ] || complain "found no name of platform/win32.h in the program"
[ -n "${COVERAGE_DUMP:-}" ] && cp "$work/used" "$COVERAGE_DUMP"
[ "$status" = 0 ] && [ -n "$stamp" ] && touch "$stamp"
exit "$status"
