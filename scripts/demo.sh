#!/usr/bin/env bash
# The main job: builds the externals and the demo program, then plays the demo
# script (demo/demo.maxscript) in a private network namespace, so that nothing it
# sends leaves the machine and no other Art-Net program on port 6454 meets it.
#
# What the set-up and the build print goes to build/logs/demo.log; each step says
# one line, and a step that fails names the log and shows its end. Arguments go to
# the demo program (--plain, --timestamps). ZEL_JOBS sets the build's parallel jobs
# (default: the number of cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
log=build/logs/demo.log
mkdir -p "$(dirname "$log")"
: >"$log"
cores=$(nproc)
jobs=${ZEL_JOBS:-$((cores < 8 ? cores : 8))}

step() {  # step <n> <what> <command...>: one line, ended when the step is
  local n=$1 what=$2 start=$SECONDS
  shift 2
  printf 'demo: [%s/4] %s: ' "$n" "$what"
  echo "=== $what: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "FAILED; the end of $log:"
    tail -n 15 "$log"
    exit 1
  fi
  echo "done ($((SECONDS - start))s)"
}

step 1 "packages the build needs (scripts/setup.sh, log $log)" env ZEL_NO_WINDOWS=1 scripts/setup.sh
step 2 "configure (cmake --preset default)" cmake --preset default
step 3 "build with $jobs jobs" cmake --build --preset default -j "$jobs"
echo "demo: [4/4] play demo/demo.maxscript in a private network namespace"
exec scripts/in-netns.sh build/default/demo/artnet-demo --externals build/default/externals demo/demo.maxscript "$@"
