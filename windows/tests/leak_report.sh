#!/usr/bin/env bash
# Where the leak report goes: standard output when the program has one, the debugger's output
# (OutputDebugString, which Wine traces on its "seh" channel) when it has none.
# Usage: leak_report.sh WINE leak_report_probe.exe
set -euo pipefail
wine=$1 probe=$2
status=0
check() {  # what, text, pattern
  if ! grep -q "$3" <<<"$2"; then
    printf 'leak_report: %s lacks the leaked block; it holds:\n%s\n' "$1" "$2" >&2
    status=1
  fi
}
check "standard output" "$(WINEDEBUG=-all "$wine" "$probe" 2>/dev/null)" "24 bytes"
check "the debugger's output without standard output" \
  "$(WINEDEBUG=-all,warn+seh "$wine" "$probe" detached 2>&1 >/dev/null | grep OutputDebugString)" \
  "24 bytes"
exit "$status"
