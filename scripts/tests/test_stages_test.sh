#!/usr/bin/env bash
# What scripts/test.sh reports: the stage lines and the summary
# (scripts/lib/stages.sh), and the failing tests it reads from a real ctest
# log (scripts/lib/ctest-report.sh).
set -uo pipefail
lib="$(cd "$(dirname "$0")/.." && pwd)/lib"
# shellcheck source=SCRIPTDIR/../lib/shell-test.sh
source "$lib/shell-test.sh"
expect_line() {  # FILE LINE-PATTERN (grep -E) WHAT
  grep -Eq -- "$2" "$1" || failure "$3: no line like '$2' in:
$(cat "$1")"
}

# shellcheck source=../lib/ctest-report.sh
source "$lib/ctest-report.sh"

# A ctest project with passing tests, a failing one and one that times out,
# run in parallel as the stages run theirs (more tests than jobs: "Start"
# lines come between the results).
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(stages NONE)
enable_testing()
add_test(NAME Suite.Passes COMMAND sh -c "echo passing-output")
add_test(NAME Suite.Fails COMMAND sh -c "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30; do echo failing-line-$i; done; exit 1")
add_test(NAME Suite.Hangs COMMAND sh -c "echo hanging-output; exec sleep 30")
set_tests_properties(Suite.Hangs PROPERTIES TIMEOUT 1)
foreach(n 1 2 3 4)
  add_test(NAME Suite.Later${n} COMMAND sh -c "echo later-output; sleep 0.2")
endforeach()
EOF
cmake -S "$work/project" -B "$work/build" >/dev/null 2>&1 || failure "the ctest project does not configure"
(cd "$work/build" && ctest -j 2 --output-on-failure) >"$work/ctest.log" 2>&1

[[ $(ctest_total "$work/ctest.log") == 7 ]] || failure "ctest_total: '$(ctest_total "$work/ctest.log")', expected 7"
failed=$(ctest_failed "$work/ctest.log" | sort)
[[ $failed == $'Suite.Fails (Failed)\nSuite.Hangs (Timeout)' ]] ||
  failure "ctest_failed: '$failed'; log:
$(cat "$work/ctest.log")"
output=$(ctest_output_of "$work/ctest.log" Suite.Fails 25)
[[ $output == *failing-line-30* && $output != *failing-line-5$'\n'* ]] ||
  failure "ctest_output_of Suite.Fails: not its last 25 lines: $output"
[[ $output != *passing-output* && $output != *hanging-output* && $output != *later-output* && $output != *Start* ]] ||
  failure "ctest_output_of Suite.Fails: holds another test's output: $output"
[[ $(ctest_output_of "$work/ctest.log" Suite.Hangs) == *hanging-output* ]] ||
  failure "ctest_output_of Suite.Hangs: not its output"
[[ -z $(ctest_output_of "$work/ctest.log" Suite.Passes) ]] ||
  failure "ctest_output_of Suite.Passes: a passing test reports no output"
report=$(ctest_report_failures "$work/ctest.log")
[[ $report == *"Suite.Fails (Failed)"*failing-line-30*"Suite.Hangs (Timeout)"*hanging-output* ||
  $report == *"Suite.Hangs (Timeout)"*hanging-output*"Suite.Fails (Failed)"*failing-line-30* ]] ||
  failure "ctest_report_failures: $report"

# Stages that pass, fail, skip, are left out and never come; the one that
# fails does not stop the next.
passes() { echo "built" >>"$1"; STAGE_NOTE="2 tests"; }
fails() { echo "broke" >>"$1"; STAGE_NOTE="1 of 2 tests failed: Suite.Fails (Failed)"; return 1; }
skips() { STAGE_NOTE="no tools"; return 2; }
(
  STAGE_LOG_DIR=$work/logs
  # shellcheck source=../lib/stages.sh
  source "$lib/stages.sh"
  stage_plan one two three four five six
  stage_run one "builds" passes
  stage_run two "tests" fails
  stage_run three "more tests" skips
  stage_not_run four "needs two ($(stage_status two))"
  stage_skip five "no SDK"
  stage_summary "SDK builds: skipped"
) >"$work/run.out" 2>&1
rc=$?
((rc == 1)) || failure "a run with a failed stage: summary exit $rc, expected 1"
out=$work/run.out
expect_line "$out" '^\[1/6\] one: builds \(log .*/logs/one\.log\)$' "start line"
expect_line "$out" '^\[1/6\] one: PASSED, 2 tests \([0-9]+s\)$' "end line of a stage that passed"
expect_line "$out" '^\[2/6\] two: FAILED, 1 of 2 tests failed: Suite\.Fails \(Failed\) \([0-9]+s\)$' \
  "end line of a stage that failed"
expect_line "$out" '^\[3/6\] three: SKIPPED, no tools \([0-9]+s\)$' "end line of a stage that skipped"
expect_line "$out" '^\[4/6\] four: NOT RUN, needs two \(failed\)$' "a stage left out"
expect_line "$out" '^one +passed +[0-9]+s  2 tests$' "summary of a stage that passed"
expect_line "$out" '^two +failed +[0-9]+s  1 of 2 tests failed: Suite\.Fails \(Failed\)$' "summary of a failed stage"
expect_line "$out" '^four +not run +needs two \(failed\)$' "summary of a stage left out"
expect_line "$out" '^five +skipped +no SDK$' "summary of a skipped stage"
expect_line "$out" '^six +pending *$' "summary of a stage that never came"
expect_line "$out" '^SDK builds: skipped$' "the caller's summary lines"
expect_line "$out" '^6 stages: 1 passed, 1 failed, 2 skipped, 1 not run, 1 pending$' "the count"
[[ $(cat "$work/logs/one.log") == built && $(cat "$work/logs/two.log") == broke ]] ||
  failure "the stages did not write their logs"

(
  STAGE_LOG_DIR=$work/logs
  source "$lib/stages.sh"
  stage_plan one three
  stage_run one "builds" passes
  stage_run three "more tests" skips
  stage_summary
) >"$work/pass.out" 2>&1 || failure "a run without a failed stage: summary exit $?, expected 0"

# A stage's result from its script's summary line and exit status (the Windows
# and macOS stages): a skip, a skip that CI refuses, and lines that are none.
(
  source "$lib/stages.sh"
  while IFS='|' read -r line rc expected note; do
    STAGE_NOTE=""
    stage_skip_result "$line" "$rc"
    got=$?
    [[ $got == "$expected" && $STAGE_NOTE == "$note" ]] ||
      echo "stage_skip_result '$line' $rc: $got, note '$STAGE_NOTE'; expected $expected, note '$note'"
  done <<'EOF'
skipped, missing zig (build/tools/zig)|0|2|skipped, missing zig (build/tools/zig)
skipped, missing zig (build/tools/zig)|1|1|skipped, missing zig (build/tools/zig), which CI does not allow
ok, 5 universal bundles pass the checker|0|0|
FAILED: qz.set-matrix|1|0|
386 tests, 4 skipped|0|0|
EOF
) >"$work/skip.out" 2>&1
[[ -s $work/skip.out ]] && failure "$(cat "$work/skip.out")"
# The stages the README names are those scripts/test.sh plans, in that order,
# and its example lines count them.
root="$(cd "$(dirname "$0")/../.." && pwd)"
planned=$(sed -n 's/^stage_plan //p' "$root/scripts/test.sh")
listed=$(sed -n '/^It runs [a-z]* stages one after another/,/^$/p' "$root/README.md" |
  grep -o '`[^`]*`' | tr -d '`' | paste -sd' ')
[[ -n $planned && $planned == "$listed" ]] ||
  failure "README.md names the stages '$listed', scripts/test.sh plans '$planned'"
count=$(wc -w <<<"$planned")
grep -Eq "^    \[2/$count\] " "$root/README.md" || failure "README.md's example lines do not count $count stages"

((fail == 0)) && echo "stages: lines, summary and exit status, skips from a script's summary line; failing tests and their output from a ctest log; the README's stages"
exit $fail
