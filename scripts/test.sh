#!/usr/bin/env bash
# Builds and runs every test suite, one stage after another: first the quick
# checks (the tree's style, and that every combination of the build's test and
# benchmark options configures), then the native build,
# the sanitizer builds, a bounded fuzzing run, the Windows builds under Wine
# (with Cycling '74's SDK also the builds from it), the macOS bundles from the
# SDK with their checker, the package from the SDK builds and the release made
# from them, checked. Each stage starts with one line and ends with one (result
# and time); a failing stage shows the end of its log or its failing tests and
# the run goes on (only the package and the release wait on the SDK builds).
# The summary at the end lists every stage; the exit status is non-zero when
# one failed. Nothing the run starts outlives it (scripts/lib/run-scope.sh).
#
#   ZEL_SDK_DIR           Cycling '74's SDK (default ../shared/sdk); without it the
#                         SDK stages are skipped, and under CI=true they fail
#   ZEL_FUZZ_SECONDS      length of the fuzzing run (default 60)
#   ZEL_WINDOWS_PRESETS   the Windows stages to run (default: all that apply), and
#   ZEL_KEEP_WINEPREFIX   as for scripts/test-windows.sh
#
# Each stage's output goes to build/logs/<stage>.log.
set -uo pipefail
here=$(dirname "$0")
# shellcheck source=lib/run-scope.sh
source "$here/lib/run-scope.sh"
run_scope_private_tmp "$0" "$@"
cd "$here/.." || exit 1
# shellcheck source=lib/stages.sh
source scripts/lib/stages.sh
# shellcheck source=lib/ctest-report.sh
source scripts/lib/ctest-report.sh
run_scope_begin

scripts/setup.sh || exit 1

jobs=$(($(nproc) < 8 ? $(nproc) : 8))
sdk=${ZEL_SDK_DIR:-../shared/sdk}
windows_presets=" ${ZEL_WINDOWS_PRESETS:-windows-x64 windows-x86 windows-x64-sdk windows-x86-sdk} "

# A stage's command, its output to the stage's log. In the background, so that
# a TERM or Ctrl-C reaches the trap at once (run-scope then ends the command).
logged() {  # LOG COMMAND...
  "${@:2}" >>"$1" 2>&1 &
  wait $!
}

show_tail() {  # LOG: the end of a stage's log, after a failure
  echo "  --- last 40 lines of $1:"
  tail -n 40 "$1" | sed 's/^/    /'
}

# A ctest run's result, from its exit status and its log.
ctest_outcome() {
  local log=$1 rc=$2 total failed
  total=$(ctest_total "$log")
  if ((rc == 0)); then
    STAGE_NOTE="${total:-0} tests"
    return 0
  fi
  failed=$(ctest_failed "$log")
  if [[ -z $failed ]]; then
    STAGE_NOTE="ctest exit $rc without a failed test, see $log"
    show_tail "$log"
    return 1
  fi
  STAGE_NOTE="$(wc -l <<<"$failed") of ${total:-?} tests failed: $(paste -sd, <<<"$failed" | sed 's/,/, /g')"
  ctest_report_failures "$log"
  return 1
}

# The tree's style (scripts/format.sh --check) and a configure of every
# combination of ZEL_BUILD_TESTS and ZEL_BUILD_BENCHMARKS: seconds, before any build.
checks_stage() {  # LOG
  local log=$1 problems=() files
  if ! logged "$log" scripts/format.sh --check; then
    files=$(grep -E '^[^ ]+\.(h|hpp|c|cpp)$' "$log" | paste -sd, - | sed 's/,/, /g')
    problems+=("off the tree's style (scripts/format.sh rewrites them): ${files:-see $log}")
  fi
  if ! logged "$log" scripts/check-configure.sh; then
    problems+=("$(grep -c 'FAILED to configure' "$log") of 4 option combinations do not configure")
  fi
  if ((${#problems[@]})); then
    STAGE_NOTE=$(printf '%s; ' "${problems[@]}")
    STAGE_NOTE=${STAGE_NOTE%; }
    show_tail "$log"
    return 1
  fi
  STAGE_NOTE="$(grep -o 'all [0-9]* files' "$log" | grep -o '[0-9]*') files in the tree's style, all 4 combinations of ZEL_BUILD_TESTS and ZEL_BUILD_BENCHMARKS configure"
}

native_stage() {  # LOG PRESET
  local log=$1 preset=$2 rc=0
  if ! logged "$log" cmake --preset "$preset" || ! logged "$log" cmake --build --preset "$preset" -j "$jobs"; then
    STAGE_NOTE="build failed, see $log"
    show_tail "$log"
    return 1
  fi
  logged "$log" scripts/in-netns.sh ctest --preset "$preset" -j "$jobs" --output-on-failure --no-tests=error ||
    rc=$?
  ctest_outcome "$log" "$rc"
}

fuzz_stage() {  # LOG
  local log=$1 rc=0 summary=build/fuzz/fuzz-summary.txt
  rm -f "$summary"
  logged "$log" scripts/fuzz.sh "${ZEL_FUZZ_SECONDS:-60}" || rc=$?
  STAGE_NOTE=$(cat "$summary" 2>/dev/null)
  ((rc == 0)) && return 0
  [[ -n $STAGE_NOTE ]] || STAGE_NOTE="build failed, see $log"
  show_tail "$log"
  return 1
}

# test-windows.sh removes the Wine prefix of a preset after its tests, unless
# ZEL_KEEP_WINEPREFIX=1; a run that ends in the middle removes it here.
wine_prefixes=()
remove_wine_prefixes() {
  [[ ${ZEL_KEEP_WINEPREFIX:-0} == 1 ]] || rm -rf "${wine_prefixes[@]}"
}
run_scope_at_end+=(remove_wine_prefixes)

windows_stage() {  # LOG PRESET
  local log=$1 preset=$2 rc=0 line summary=build/windows-summary.txt
  wine_prefixes+=("build/$preset/wine")
  rm -f "$summary"
  ZEL_WINDOWS_PRESETS=$preset logged "$log" scripts/test-windows.sh || rc=$?
  line=$(cat "$summary" 2>/dev/null)
  line=${line#"$preset: "}
  stage_skip_result "$line" "$rc" || return
  if [[ $line == *FAILED* ]]; then
    STAGE_NOTE="$line, see $log"
    show_tail "$log"
    return 1
  fi
  ctest_outcome "$log" "$rc" || return 1
  [[ $line == *"[objdump checks only"* ]] && STAGE_NOTE+=", objdump checks only: no Wine loader"
  return 0
}

# The macOS bundles, cross-built from the SDK, and what our checker says of
# them and of the bundles it must refuse (scripts/test-macos.sh).
macos_stage() {  # LOG
  local log=$1 rc=0 line summary=build/macos-summary.txt
  rm -f "$summary"
  ZEL_SDK_DIR=$sdk logged "$log" scripts/test-macos.sh || rc=$?
  line=$(cat "$summary" 2>/dev/null)
  line=${line#"macos: "}
  stage_skip_result "$line" "$rc" || return
  if ((rc != 0)) || [[ $line != ok,* ]]; then
    STAGE_NOTE="${line:-no result, test-macos.sh exit $rc}, see $log"
    show_tail "$log"
    return 1
  fi
  STAGE_NOTE=${line#ok, }
}

package_stage() {  # LOG
  local log=$1 dir=build/default/package/zel.artnet windows macos
  if ! MAX_SDK_DIR=$sdk/max-sdk-8.0.3 MIN_API_DIR=$sdk/min-api ZEL_SDK_DIR=$sdk \
    logged "$log" scripts/package.sh; then
    STAGE_NOTE="package.sh failed, see $log"
    show_tail "$log"
    return 1
  fi
  windows=$(find "$dir/externals" -maxdepth 1 -name '*.mxe*' 2>/dev/null | wc -l)
  macos=$(find "$dir/externals" -maxdepth 1 -name '*.mxo' 2>/dev/null | wc -l)
  STAGE_NOTE="$windows Windows externals and $macos macOS bundles in $dir, from the SDK builds; os: $(package_os "$dir/package-info.json")"
}

# The release from the same SDK builds: scripts/release.sh, then its check and
# the check's negative controls (each fault put into a copy must be named), and
# the same release again from a copy of the tree with nothing built, which must
# be the same bytes and name no path of this machine (and fails when the
# release leaves out what a fresh build does not make).
release_stage() {  # LOG
  local log=$1 step
  for step in scripts/release.sh scripts/check-release.py scripts/tests/check_release_controls.py \
    scripts/tests/reproducible_release_test.sh; do
    if ! ZEL_SDK_DIR=$sdk ZEL_JOBS=$jobs logged "$log" "$step"; then
      STAGE_NOTE="$step failed, see $log"
      show_tail "$log"
      return 1
    fi
  done
  STAGE_NOTE="$(ls build/release/*-symbols.zip | sed 's|.*/||; s|-symbols||'): $(grep -o '[0-9]* Windows binaries ([0-9]* bytes x64)' "$log" | tail -1), stripped, symbols matched, the same bytes from a fresh copy of the tree"
}

# The platforms that package-info.json names: "windows x64 ia32, macintosh x64 aarch64".
package_os() {  # FILE
  python3 -c 'import json, sys
os_ = json.load(open(sys.argv[1])).get("os", {})
print(", ".join(" ".join([k] + v.get("platform", [])) for k, v in os_.items()) or "none")' "$1" 2>/dev/null ||
    echo "unreadable"
}

stage_plan checks default asan tsan fuzz windows-x64 windows-x86 windows-x64-sdk windows-x86-sdk macos-sdk package release

stage_run checks "format check, configure of every test and benchmark option" checks_stage
for preset in default asan tsan; do
  stage_run "$preset" "configure, build and tests" native_stage "$preset"
done
stage_run fuzz "parsePacket and parseSacnPacket, ${ZEL_FUZZ_SECONDS:-60} s in all" fuzz_stage

# The SDK builds read Cycling '74's SDK where it lies. Under CI its absence
# fails the run; elsewhere the run says that it skipped them.
if [[ -d $sdk ]]; then
  sdk_line="SDK builds: ran, from $sdk"
elif [[ ${CI:-} == true ]]; then
  sdk_line="SDK builds: FAILED, no $sdk (Cycling '74's SDK); under CI the SDK builds must run"
else
  sdk_line="SDK builds: skipped, no $sdk (Cycling '74's SDK, see docs/building.md)"
fi

for preset in windows-x64 windows-x86 windows-x64-sdk windows-x86-sdk; do
  if [[ $windows_presets != *" $preset "* ]]; then
    stage_skip "$preset" "not in ZEL_WINDOWS_PRESETS"
  elif [[ $preset == *-sdk && ! -d $sdk ]]; then
    if [[ ${CI:-} == true ]]; then
      stage_fail "$preset" "no $sdk, which CI requires"
    else
      stage_skip "$preset" "no $sdk"
    fi
  else
    stage_run "$preset" "cross build, tests under Wine" windows_stage "$preset"
  fi
done

if [[ -d $sdk ]]; then
  stage_run macos-sdk "cross build of the bundles, checker with its negative controls" macos_stage
elif [[ ${CI:-} == true ]]; then
  stage_fail macos-sdk "no $sdk, which CI requires"
else
  stage_skip macos-sdk "no $sdk"
fi

# The package and the release ship the SDK builds that the Windows and macOS
# stages just tested: they run once those passed. Without the macOS toolchain
# (a skipped macos-sdk) they hold the Windows externals only, and say so.
after_sdk_builds() {  # NAME WHAT FUNCTION
  if [[ ! -d $sdk && ${CI:-} != true ]]; then
    stage_skip "$1" "no $sdk"
  elif [[ $(stage_status windows-x64-sdk) != passed || $(stage_status windows-x86-sdk) != passed ||
    $(stage_status macos-sdk) == failed ]]; then
    stage_not_run "$1" "needs windows-x64-sdk ($(stage_status windows-x64-sdk)), windows-x86-sdk ($(stage_status windows-x86-sdk)) and macos-sdk ($(stage_status macos-sdk)) to pass"
  else
    stage_run "$@"
  fi
}
after_sdk_builds package "from the SDK builds" package_stage
after_sdk_builds release "scripts/release.sh and its check" release_stage

stage_summary "$sdk_line" "logs: build/logs/"
status=$?
[[ $sdk_line == *FAILED* ]] && status=1
exit $status
