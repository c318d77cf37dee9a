#!/usr/bin/env bash
# Each program carries its application manifest, and the system reads from it Windows 7, 8, 8.1
# and 10 (and 11) as supported systems, no DPI awareness and GDI scaling.
# Usage: manifest.sh WINE manifest_probe.exe PROGRAM.exe...
set -uo pipefail
wine=$1 probe=$2
shift 2
expected='supportedOS {35138b9a-5d96-4fbd-8e2d-a2440225f93a}
supportedOS {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}
supportedOS {1f676c76-80e1-4239-95bb-83d0f6d0da78}
supportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
dpiAware false
gdiScaling true'
status=0
for program in "$@"; do
  read=$("$wine" "$probe" "$program" | tr -d '\r')
  if [ "$read" != "$expected" ]; then
    printf 'manifest: %s\n' "$program" >&2
    diff <(echo "$expected") <(echo "$read") >&2
    status=1
  fi
done
exit "$status"
