#!/usr/bin/env bash
# Runs a GoogleTest program's whole suite in one process and reports its cases
# one by one from that run. Under Wine a program takes a while to start, and
# each start is one more chance for Wine itself to trip; so the cross builds
# start each test program once, while ctest still lists, times out and reports
# every case (cmake/ZelCrossGTest.cmake sets this up).
#
#   gtest-suite.sh run LOG COMMAND...
#       Runs COMMAND (emulator, program, arguments) and prints what it printed,
#       keeping it in LOG. Passes when the program ran all its cases and exited
#       as GoogleTest does (0, or 1 when a case failed): the cases then report
#       for themselves. A crash, a hang or an early exit fails it.
#   gtest-suite.sh case LOG COMMAND...
#       How ctest calls a case (this script is the program's emulator): with
#       --gtest_list_tests it runs COMMAND, for discovery; with
#       --gtest_filter=SUITE.CASE it prints that case's part of LOG and passes
#       when the case passed there.
set -uo pipefail

if [[ $# -lt 3 || ($1 != run && $1 != case) ]]; then
  echo "usage: gtest-suite.sh run|case LOG COMMAND..." >&2
  exit 2
fi
mode=$1 log=$2
shift 2

if [[ $mode == run ]]; then
  rm -f "$log"
  "$@" >"$log.part" 2>&1
  rc=$?
  mv "$log.part" "$log"
  cat "$log"
  if ! grep -Eq '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\.' "$log"; then
    echo "gtest-suite: the program stopped before it had run all its cases (exit code $rc)" >&2
    exit 1
  fi
  if ((rc != 0 && rc != 1)); then
    echo "gtest-suite: the program ran its cases, then ended abnormally (exit code $rc)" >&2
    exit 1
  fi
  exit 0
fi

name=""
for arg in "$@"; do
  case $arg in
    --gtest_list_tests) exec "$@" ;;
    --gtest_filter=*) name=${arg#--gtest_filter=} ;;
  esac
done
if [[ -z $name ]]; then
  echo "gtest-suite: no --gtest_filter=SUITE.CASE among the arguments" >&2
  exit 2
fi
if [[ ! -f $log ]]; then
  echo "gtest-suite: no run of the suite to read ($log)" >&2
  exit 1
fi

# The case's lines, from its RUN line to its result line; the result word last.
# A parameterised case's FAILED line goes on with ", where GetParam() = ...".
awk -v name="$name" '
  function ends(word,   head, next_char) {
    head = "[" word "] " name
    if (index($0, head) != 1) return 0
    next_char = substr($0, length(head) + 1, 1)
    return next_char == " " || next_char == ","
  }
  { sub(/\r$/, "") }  # Windows programs end their lines with CR LF
  !on && $0 == "[ RUN      ] " name { on = 1 }
  on { print }
  on && ends("       OK ") { result = "passed"; exit }
  on && ends("  FAILED  ") { result = "failed"; exit }
  on && ends("  SKIPPED ") { result = "skipped"; exit }
  END {
    if (!on) result = "not run"
    else if (result == "") result = "unfinished"
    print "gtest-suite-result: " result
  }' "$log" >"$log.$$" 2>&1
result=$(tail -n 1 "$log.$$")
sed '$d' "$log.$$"
rm -f "$log.$$"
case ${result#gtest-suite-result: } in
  passed | skipped) exit 0 ;;
  failed) exit 1 ;;
  unfinished)
    echo "gtest-suite: the suite's run stopped inside this case (see the run's own test for the rest)" >&2
    exit 1 ;;
  *)
    echo "gtest-suite: the suite's run did not reach this case" >&2
    exit 1 ;;
esac
