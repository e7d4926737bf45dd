#!/usr/bin/env bash
# Builds and runs every test suite: the native build, the sanitizer builds, a
# bounded fuzzing run and, where the cross tools and Wine are present, the
# Windows builds under Wine. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
summary=()

# The SDK builds (presets windows-x64-sdk, windows-x86-sdk, which test-windows.sh
# runs when the SDK is there) read Cycling '74's SDK from ../shared/sdk. Under CI
# its absence fails the run; elsewhere the run says that it skipped them.
check_sdk() {
  [[ -d ../shared/sdk ]] && return 0
  if [[ ${CI:-} == true ]]; then
    echo "test: ../shared/sdk (Cycling '74's SDK) is missing; under CI the SDK builds must run" >&2
    exit 1
  fi
  echo "=== SDK builds SKIPPED: no ../shared/sdk (Cycling '74's SDK, see docs/building.md)"
  summary+=("sdk: skipped, no ../shared/sdk")
}
check_sdk

run_preset() {
  local preset=$1
  echo "=== ${preset}: configure, build, test"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  scripts/in-netns.sh ctest --preset "$preset" -j "$jobs" 2>&1 | tee "build/${preset}/ctest.log"
  summary+=("${preset}: $(grep -E 'tests passed' "build/${preset}/ctest.log" | tail -1)")
}

run_preset default
run_preset asan
run_preset tsan

if [[ -x scripts/fuzz.sh ]]; then
  echo "=== fuzz: bounded run"
  scripts/fuzz.sh "${ZEL_FUZZ_SECONDS:-60}"
  summary+=("fuzz: $(cat build/fuzz/fuzz-summary.txt 2>/dev/null || echo done)")
fi

if [[ -x scripts/test-windows.sh ]]; then
  echo "=== windows: cross builds under Wine"
  scripts/test-windows.sh
  summary+=("windows: $(cat build/windows-summary.txt 2>/dev/null || echo done)")
fi

# The package as a release ships it: assembled from the SDK builds that the
# Windows suites just tested.
if [[ -d ../shared/sdk && -x scripts/package.sh ]] && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "=== package: from the SDK builds"
  MAX_SDK_DIR=../shared/sdk/max-sdk-8.0.3 MIN_API_DIR=../shared/sdk/min-api scripts/package.sh \
    | tee build/package-sdk.log
  summary+=("package: $(find build/default/package/zel.artnet/externals -type f 2>/dev/null | wc -l) externals, from the SDK builds")
fi

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
