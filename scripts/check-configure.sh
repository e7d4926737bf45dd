#!/usr/bin/env bash
# Configures the default preset with every combination of ZEL_BUILD_TESTS and
# ZEL_BUILD_BENCHMARKS (configure only, no build), each in a fresh folder under
# build/configure-check, so that an option one combination needs is not taken
# from another's cache. Prints one line per combination; exits 1 when one fails,
# after showing the end of its log.
set -uo pipefail
cd "$(dirname "$0")/.."

root=build/configure-check
failed=0
for tests in ON OFF; do
  for benchmarks in ON OFF; do
    dir=$root/tests-$tests-benchmarks-$benchmarks
    rm -rf "$dir"
    mkdir -p "$dir"
    if cmake --preset default -B "$dir" -DZEL_BUILD_TESTS=$tests -DZEL_BUILD_BENCHMARKS=$benchmarks \
      >"$dir.log" 2>&1; then
      echo "ZEL_BUILD_TESTS=$tests ZEL_BUILD_BENCHMARKS=$benchmarks: configures"
    else
      echo "ZEL_BUILD_TESTS=$tests ZEL_BUILD_BENCHMARKS=$benchmarks: FAILED to configure, $dir.log:"
      tail -n 20 "$dir.log" | sed 's/^/  /'
      failed=1
    fi
  done
done
exit $failed
