#!/usr/bin/env bash
# coverage.sh against copies of the tree that break the list: each must fail, naming the fault;
# the tree as it is passes.
# Usage: coverage_test.sh ROOT
set -euo pipefail
root=$1
check=$root/tests/conformance/coverage.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree of its own: the headers and the program's folders copied, the rest left out.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/platform" "$work/tree/tests/conformance"
  cp "$root/platform/win32.h" "$work/tree/platform/"
  cp -r "$root/winapi" "$root/func_graph" "$root/app" "$work/tree/"
  cp "$root/tests/conformance/README.md" "$root/tests/conformance/trace.cpp" \
    "$work/tree/tests/conformance/"
}

status=0
expect_failure() {  # what, the message expected
  if bash "$check" "$work/tree" 2>"$work/said"; then
    echo "coverage_test: $1 passed the check" >&2
    status=1
  elif ! grep -qF "$2" "$work/said"; then
    echo "coverage_test: $1 failed without saying \"$2\":" >&2
    cat "$work/said" >&2
    status=1
  fi
}

fresh
bash "$check" "$work/tree" || { echo "coverage_test: the tree as it is fails" >&2; status=1; }

fresh
printf '#include <platform/win32.h>\nvoid Probe() { GetCursorPos(nullptr); }\n' \
  >"$work/tree/app/probe.cpp"
expect_failure "a call new to app/" "GetCursorPos is used by the program but not listed"

fresh
printf '\n- `GetCursorPos`: no-such-case\n' >>"$work/tree/tests/conformance/README.md"
expect_failure "a listed name the program does not use" "GetCursorPos is listed in README.md but no longer used"
expect_failure "a line naming a missing case" "the trace has no case \"no-such-case\""

fresh
sed -i 's/^- `MessageBoxW`: .*/- `MessageBoxW`: message-box, no-such-case/' \
  "$work/tree/tests/conformance/README.md"
expect_failure "a used name's line naming a missing case" "MessageBoxW: the trace has no case"

exit "$status"
