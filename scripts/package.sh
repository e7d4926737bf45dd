#!/usr/bin/env bash
# Builds the Windows deliverables (presets windows-x64 and windows-x86) and assembles the Max
# package folder build/default/package/zel.artnet from them with the target max_package.
# Fails when a deliverable is missing; without the MinGW cross compilers it says so and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
for preset in windows-x64 windows-x86; do
  if ! cmake --list-presets 2>/dev/null | grep -q "\"${preset}\""; then
    echo "package: the preset ${preset} does not exist in this tree" >&2
    exit 1
  fi
done
for compiler in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix; do
  if ! command -v "$compiler" >/dev/null; then
    echo "package: ${compiler} is missing (scripts/setup.sh installs it unless ZEL_NO_WINDOWS=1)" >&2
    exit 1
  fi
done

for preset in windows-x64 windows-x86; do
  echo "=== ${preset}: configure, build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "=== package"
cmake --preset default >/dev/null
ZEL_PACKAGE_REQUIRE_ALL=1 cmake --build --preset default --target max_package
echo "package: build/default/package/zel.artnet"
