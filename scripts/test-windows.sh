#!/usr/bin/env bash
# Builds the Windows deliverables (presets windows-x64 and windows-x86, MinGW-w64
# cross compilers) and runs their test suites as Windows programs under Wine,
# in a private network namespace (scripts/in-netns.sh), with a fresh Wine
# prefix per run. Also checks each deliverable DLL with objdump (exports and
# imports). Whatever it cannot run for lack of tools it names as skipped; under
# CI, where scripts/setup.sh installs the tools, a skip is a failure.
#
# Writes a one-line summary to build/windows-summary.txt and exits non-zero if
# a build or a test failed.
#
#   ZEL_WINDOWS_PRESETS   presets to run (default: "windows-x64 windows-x86", and
#                         "windows-x64-sdk windows-x86-sdk" when the SDK is there);
#                         one preset, and test-windows.sh runs that one only
#   ZEL_SDK_DIR           Cycling '74's SDK for the *-sdk presets (default
#                         ../shared/sdk, where the presets look)
#   ZEL_KEEP_WINEPREFIX=1 keep build/<preset>/wine after the run (it takes
#                         about a gigabyte per preset)
set -uo pipefail
cd "$(dirname "$0")/.."
mkdir -p build

jobs=$(nproc)
((jobs > 8)) && jobs=8

summary=()
failed=0
skipped=0

# Where the Wine loader for a preset's programs lives (Debian keeps the real
# loaders in /usr/lib/wine), or nothing.
wine_loader() {
  local name=$1 d
  for d in /usr/lib/wine /usr/lib64/wine; do
    [[ -x $d/$name ]] && { echo "$d/$name"; return; }
  done
  command -v "$name" || true
}

run_preset() {
  local preset=$1 triple loader_name
  case ${preset%-sdk} in
    windows-x64) triple=x86_64-w64-mingw32; loader_name=wine64 ;;
    windows-x86) triple=i686-w64-mingw32; loader_name=wine ;;
    *) echo "test-windows: unknown preset $preset" >&2; failed=1; return ;;
  esac
  local dir=build/$preset log=build/$preset/ctest.log

  local missing=()
  command -v "$triple-g++-posix" >/dev/null || missing+=("$triple-g++-posix")
  command -v "$triple-objdump" >/dev/null || missing+=("$triple-objdump")
  if ((${#missing[@]})); then
    echo "=== $preset: SKIPPED, no cross build: missing ${missing[*]}"
    summary+=("$preset: skipped (missing ${missing[*]})")
    skipped=1
    return
  fi

  local sdk_args=()
  if [[ $preset == *-sdk && -n ${ZEL_SDK_DIR:-} ]]; then
    sdk_args=("-DMAX_SDK_DIR=$sdk_dir/max-sdk-8.0.3" "-DMIN_API_DIR=$sdk_dir/min-api")
  fi
  echo "=== $preset: configure, build"
  if ! cmake --preset "$preset" "${sdk_args[@]}" >"build/$preset.configure.log" 2>&1; then
    cat "build/$preset.configure.log"
    summary+=("$preset: configure FAILED")
    failed=1
    return
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: build FAILED")
    failed=1
    return
  fi

  local loader
  loader=$(wine_loader "$loader_name")
  local ctest_args=(--preset "$preset" -j "$jobs" --timeout 600)
  local what="all tests under Wine"
  if [[ -z $loader ]]; then
    echo "=== $preset: SKIPPED under Wine: no $loader_name loader; running only the objdump checks"
    ctest_args+=(-L '^pe$')
    what="objdump checks only, Wine tests skipped (no $loader_name)"
    skipped=1
  fi

  # A fresh prefix per run, created inside the namespace the tests run in (its
  # server opens their sockets); the server is ended there too.
  rm -rf "$dir/wine"
  echo "=== $preset: $what"
  local rc=0
  ZEL_WINE_ROOT="$PWD/$dir/wine" WINEPREFIX="$PWD/$dir/wine/prefix" WINESERVER_BIN="$(dirname "${loader:-/}")/wineserver" \
    WINE_LOADER="$loader" scripts/in-netns.sh bash -c '
      # The prefix and its server first (a fresh prefix takes a while), then the tests.
      [[ -z $WINE_LOADER ]] || scripts/wine-run.sh "$WINE_LOADER"
      ctest "$@"; rc=$?
      [[ -x $WINESERVER_BIN ]] && "$WINESERVER_BIN" -k 2>/dev/null
      exit $rc' test-windows "${ctest_args[@]}" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  [[ ${ZEL_KEEP_WINEPREFIX:-0} == 1 ]] || rm -rf "$dir/wine"

  local line
  line=$(grep -E 'tests passed' "$log" | tail -1)
  [[ -n $line ]] || line="no test result (ctest exit $rc)"
  [[ -n $loader ]] || line+=" [$what]"
  summary+=("$preset: $line")
  ((rc == 0)) || failed=1
}

if ! command -v cmake >/dev/null; then
  echo "test-windows: cmake missing" >&2
  exit 1
fi

# The *-sdk presets build the deliverables from Cycling '74's SDK (../shared/sdk
# unless ZEL_SDK_DIR says otherwise) and test those builds; without the SDK
# they are left out (scripts/test.sh says so).
sdk_dir=${ZEL_SDK_DIR:-../shared/sdk}
[[ $sdk_dir == /* ]] || sdk_dir=$PWD/$sdk_dir
default_presets="windows-x64 windows-x86"
[[ -d $sdk_dir ]] && default_presets+=" windows-x64-sdk windows-x86-sdk"
for preset in ${ZEL_WINDOWS_PRESETS:-$default_presets}; do
  run_preset "$preset"
done

line=$(IFS=';'; echo "${summary[*]}" | sed 's/;/; /g')
echo "$line" >build/windows-summary.txt
echo
echo "=== windows summary"
printf '%s\n' "${summary[@]}"

if ((skipped)) && [[ ${CI:-} == true ]]; then
  echo "test-windows: tools missing under CI, where scripts/setup.sh installs them" >&2
  exit 1
fi
exit $failed
