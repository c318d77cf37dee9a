#!/usr/bin/env bash
# A program that fails outside its own error handling says so: one line on standard error and
# the status of the failure, for each way failure_probe.exe fails.
# Usage: failure_report.sh WINE failure_probe.exe
set -uo pipefail
wine=$1 probe=$2
status=0
while IFS='|' read -r mode line expected_status; do
  said=$("$wine" "$probe" "$mode" 2>&1 >/dev/null)
  ended=$?
  if [ "$said" != "$line" ] || [ "$ended" != "$expected_status" ]; then
    printf 'failure_report: %s ended with status %s, saying:\n%s\nwhere status %s and this was due:\n%s\n' \
      "$mode" "$ended" "$said" "$expected_status" "$line" >&2
    status=1
  fi
done <<'CASES'
overflow|failure_probe: the stack overflowed (exception 0xC00000FD)|253
access|failure_probe: access violation (exception 0xC0000005)|5
uncaught|failure_probe: an error no handler caught: Exception name: std::runtime_error Message: probe|3
CASES
exit "$status"
