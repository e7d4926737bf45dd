#!/usr/bin/env bash
# scripts/demo.sh: one line per step, with what the tools print only in its log;
# a step that fails names the log, shows its end and stops the run; the demo
# program is played last, in the namespace wrapper, with the arguments given.
# Played in a copy of the script beside stand-ins for the tools it calls.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=SCRIPTDIR/../lib/shell-test.sh
source "$here/lib/shell-test.sh"

mkdir -p "$work/tree/scripts" "$work/tree/build/default/demo" "$work/bin"
cp "$here/demo.sh" "$work/tree/scripts/"
printf '#!/bin/sh\necho "setup: all there"\n' >"$work/tree/scripts/setup.sh"
printf '#!/bin/sh\necho "in-netns: $*" >>"%s/calls"\nexec "$@"\n' "$work" >"$work/tree/scripts/in-netns.sh"
printf '#!/bin/sh\necho "played $*"\n' >"$work/tree/build/default/demo/artnet-demo"
# cmake: prints like a build; FAIL_BUILD=1 makes the build step fail.
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
echo "[1/2] Building CXX object noise.o"
if [ "$1" = "--build" ] && [ "${FAIL_BUILD:-0}" = 1 ]; then
  echo "noise.cpp:1: error: the build broke" >&2
  exit 1
fi
FAKE
chmod +x "$work"/tree/scripts/*.sh "$work/tree/build/default/demo/artnet-demo" "$work/bin/cmake"
export CALLS="$work/calls"

play() {
  : >"$CALLS"
  (cd "$work/tree" && PATH="$work/bin:$PATH" ZEL_JOBS=3 "$@" scripts/demo.sh --plain >"$work/out" 2>&1)
}

play env
rc=$?
[[ $rc == 0 ]] || failure "a passing run ended with $rc"
steps=$(grep -c '^demo: \[[1-3]/4\] .*: done ([0-9]*s)$' "$work/out")
[[ $steps == 3 ]] || failure "expected three finished steps, got: $(cat "$work/out")"
grep -qx 'demo: \[4/4\] play demo/demo.maxscript in a private network namespace' "$work/out" ||
  failure "no line for the play step"
grep -qx 'played --externals build/default/externals demo/demo.maxscript --plain' "$work/out" ||
  failure "the demo program was not played with the arguments: $(cat "$work/out")"
[[ $(wc -l <"$work/out") == 5 ]] || failure "more than one line per step: $(cat "$work/out")"
grep -q 'noise' "$work/out" && failure "the tools' output reached the terminal"
grep -q 'Building CXX object noise.o' "$work/tree/build/logs/demo.log" || failure "the tools' output is not in the log"
grep -q 'in-netns: build/default/demo/artnet-demo' "$CALLS" || failure "the demo ran outside the namespace wrapper"
grep -q 'cmake --build --preset default -j 3' "$CALLS" || failure "ZEL_JOBS did not reach the build"

play env FAIL_BUILD=1
rc=$?
[[ $rc != 0 ]] || failure "a failing build ended with 0"
grep -qx 'demo: \[3/4\] build with 3 jobs: FAILED; the end of build/logs/demo.log:' "$work/out" ||
  failure "the failure does not name the log: $(cat "$work/out")"
grep -q 'noise.cpp:1: error: the build broke' "$work/out" || failure "the end of the log is not shown"
grep -q '^played' "$work/out" && failure "the demo played after a failed build"

exit $fail
