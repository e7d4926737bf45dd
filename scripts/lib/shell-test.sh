# What the shell tests share (source it after `set -uo pipefail`): a scratch
# folder, $work, removed when the test exits, and `failure`, which says what
# went wrong and makes the test's exit status 1 (each test ends `exit $fail`).
# A test that needs more at its exit sets its own trap, and removes $work there.
# shellcheck shell=bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
failure() {
  echo "FAIL: $*"
  fail=1
}
