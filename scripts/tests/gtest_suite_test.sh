#!/usr/bin/env bash
# scripts/gtest-suite.sh: a suite's run passes only when the program ran all its
# cases and exited as GoogleTest does, and each case reports what it did there.
set -uo pipefail
suite="$(cd "$(dirname "$0")/.." && pwd)/gtest-suite.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # what, expected exit code, actual exit code
  if (($2 != $3)); then
    echo "FAIL: $1: exit $3, expected $2"
    fail=1
  fi
}

# A program's output as a Windows program prints it (CR LF), with a case that
# hangs at the end.
printf '%s\r\n' \
  '[==========] Running 5 tests from 2 test suites.' \
  '[ RUN      ] A.Passes' \
  '[       OK ] A.Passes (0 ms)' \
  '[ RUN      ] A.PassesToo' \
  'a line of its own' \
  '[       OK ] A.PassesToo (1 ms)' \
  '[ RUN      ] T/P.Fails/1' \
  'p_test.cpp(9): error: Expected equality' \
  '[  FAILED  ] T/P.Fails/1, where GetParam() = 2 (0 ms)' \
  '[ RUN      ] A.Skipped' \
  '[  SKIPPED ] A.Skipped (0 ms)' \
  '[ RUN      ] A.Hangs' \
  'last words' >"$work/hung.log"

expect_case() {  # case, expected exit code, text the output must hold
  local out rc
  out=$("$suite" case "$work/hung.log" emulator program.exe "--gtest_filter=$1" --gtest_also_run_disabled_tests 2>&1)
  rc=$?
  check "case $1" "$2" "$rc"
  if [[ $out != *"$3"* ]]; then
    echo "FAIL: case $1 printed «$out», without «$3»"
    fail=1
  fi
}
expect_case A.Passes 0 "[       OK ] A.Passes"
expect_case A.PassesToo 0 "a line of its own"
expect_case T/P.Fails/1 1 "error: Expected equality"
expect_case A.Skipped 0 "[  SKIPPED ] A.Skipped"
expect_case A.Hangs 1 "last words"
expect_case A.Hangs 1 "stopped inside this case"
expect_case A.Never 1 "did not reach this case"
expect_case A.Pass 1 "did not reach this case"   # a prefix of a case's name is another case

# Discovery goes straight to the program.
out=$("$suite" case "$work/none.log" echo listed --gtest_list_tests)
check "discovery" 0 $?
[[ $out == "listed --gtest_list_tests" ]] || { echo "FAIL: discovery ran «$out»"; fail=1; }

# The run: a failed case is the case's to report, a crash or an early end the run's.
program() {  # exit code, whether the summary line is printed
  printf '#!/bin/sh\necho "[ RUN      ] A.Passes"\n' >"$work/program"
  (($2)) && printf 'echo "[==========] 1 test from 1 test suite ran. (3 ms total)"\n' >>"$work/program"
  printf 'exit %s\n' "$1" >>"$work/program"
  chmod +x "$work/program"
}
for row in "0 1 0" "1 1 0" "139 1 1" "3 0 1" "0 0 1"; do
  read -r code summary expected <<<"$row"
  program "$code" "$summary"
  "$suite" run "$work/run.log" "$work/program" >/dev/null 2>&1
  check "run exiting $code, summary $summary" "$expected" $?
  grep -q "A.Passes" "$work/run.log" || { echo "FAIL: the run's log lacks the program's output"; fail=1; }
done

((fail == 0)) && echo "gtest-suite: cases and runs report as expected"
exit $fail
