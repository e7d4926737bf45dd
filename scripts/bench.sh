#!/usr/bin/env bash
# Builds and runs the engine benchmark (artnet/engine/bench) on each platform
# that ships the engine here: natively on Linux, and the Windows builds under
# Wine. Each run is in a private network namespace (scripts/in-netns.sh) and
# sends to 127.0.0.2 only; it prints the benchmark's figures, datagrams a second
# of the engine against the system's plain loops (Linux: sendto, sendmmsg,
# segmented sendmmsg; Windows: blocking Winsock sendto).
#
#   scripts/bench.sh [PRESET...]   default: default windows-x64
#
#   ZEL_BENCH_TRIALS     interleaved trials per size (default: the benchmark's
#                        15 natively, 3 under Wine, where one trial takes seconds)
#   ZEL_KEEP_WINEPREFIX  1 keeps build/<preset>/wine-bench after the run
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
((jobs > 4)) && jobs=4

# The Wine loader of a Windows preset (Debian keeps the real loaders in /usr/lib/wine).
wine_loader() {  # PRESET
  local name d
  case ${1%-sdk} in
    windows-x64) name=wine64 ;;
    windows-x86) name=wine ;;
    *) return 1 ;;
  esac
  for d in /usr/lib/wine /usr/lib64/wine; do
    [[ -x $d/$name ]] && { echo "$d/$name"; return; }
  done
  command -v "$name"
}

run() {  # PRESET
  local preset=$1 dir=build/$1 program
  echo "=== $preset: engine benchmark"
  cmake --preset "$preset" >"$dir.bench-configure.log" 2>&1 || {
    cat "$dir.bench-configure.log"
    return 1
  }
  cmake --build --preset "$preset" -j "$jobs" --target artnet_engine_benchmark
  if [[ $preset != windows-* ]]; then
    scripts/in-netns.sh "$dir/artnet/engine/artnet_engine_benchmark" ${ZEL_BENCH_TRIALS:+"$ZEL_BENCH_TRIALS"}
    return
  fi
  local loader
  loader=$(wine_loader "$preset") || {
    echo "bench: no Wine loader for $preset" >&2
    return 1
  }
  program=$dir/artnet/engine/artnet_engine_benchmark.exe
  # A fresh prefix, made and ended inside the namespace: Wine's server opens
  # the sockets there.
  rm -rf "$dir/wine-bench"
  local rc=0
  WINEPREFIX="$PWD/$dir/wine-bench/prefix" WINESERVER_BIN="$(dirname "$loader")/wineserver" \
    scripts/in-netns.sh bash -c '
      loader=$1; shift
      scripts/wine-run.sh "$loader" && scripts/wine-run.sh "$loader" "$@"; rc=$?
      [[ -x $WINESERVER_BIN ]] && "$WINESERVER_BIN" -k 2>/dev/null
      exit $rc' bench "$loader" "$program" "${ZEL_BENCH_TRIALS:-3}" || rc=$?
  [[ ${ZEL_KEEP_WINEPREFIX:-0} == 1 ]] || rm -rf "$dir/wine-bench"
  return $rc
}

presets=("$@")
((${#presets[@]})) || presets=(default windows-x64)
status=0
for preset in "${presets[@]}"; do
  run "$preset" || status=1
done
exit $status
