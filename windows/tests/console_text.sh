#!/usr/bin/env bash
# vendrix-calc.exe on a console, as in a Windows terminal: Wine gives a program started on a
# pseudo-terminal a console, which shows the program's texts in its own code page unless they
# come as UTF-16. The Russian message of a parse error and a result line must read as typed.
# Usage: console_text.sh WINE PROGRAM.exe
set -euo pipefail
wine=$1 program=$2
shown=$(script -qec "'$wine' '$program' 'sin(' '1/3'" /dev/null </dev/null |
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r') || true
status=0
for expected in "Неверно составлено выражение" "0.333333333333333333"; do
  if ! grep -qF "$expected" <<<"$shown"; then
    echo "console_text: \"$expected\" is not on the console" >&2
    status=1
  fi
done
if [ "$status" != 0 ]; then
  echo "the console showed:" >&2
  printf '%s\n' "$shown" >&2
fi
exit "$status"
