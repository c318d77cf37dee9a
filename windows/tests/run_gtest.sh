#!/usr/bin/env bash
# Runs one GoogleTest program and passes only when its tests ran and all passed. The exit status
# alone cannot tell: Wine without the loader of a program's width, or a program that does not
# load, may end with status 0 having run nothing. The program's XML report must be written
# afresh and count at least one test, no failure and no error.
# Usage: run_gtest.sh REPORT.xml COMMAND...   (REPORT relative to the working folder, which a
# program under Wine sees as the same folder)
set -uo pipefail
report=$1
shift
rm -f "$report"
"$@" --gtest_output="xml:$report"
status=$?
summary=$(grep -o -m1 '<testsuites [^>]*>' "$report" 2>/dev/null)
count() { sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$summary"; }
tests=$(count tests) failures=$(count failures) errors=$(count errors)
if [ -z "$summary" ]; then
  echo "run_gtest: $* wrote no test report (status $status): it did not run" >&2
  exit 1
fi
if [ "${tests:-0}" -eq 0 ] || [ "${failures:-1}" -ne 0 ] || [ "${errors:-1}" -ne 0 ] ||
    [ "$status" -ne 0 ]; then
  echo "run_gtest: $* ran ${tests:-0} tests, ${failures:-?} failed, ${errors:-?} errors, status $status" >&2
  exit 1
fi
echo "run_gtest: $tests tests passed"
