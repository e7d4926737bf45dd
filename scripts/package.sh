#!/usr/bin/env bash
# Builds the Windows deliverables and assembles the Max package folder
# build/default/package/zel.artnet from them with the target max_package.
#
# By default the deliverables are built against our stand-in host (presets
# windows-x64 and windows-x86). With MAX_SDK_DIR and/or MIN_API_DIR set they are
# built from Cycling '74's SDK instead (presets windows-x64-sdk and
# windows-x86-sdk, with those folders; see docs/building.md), which is what a
# release ships; the package then also holds the macOS bundles, built and
# checked by scripts/test-macos.sh (from ZEL_SDK_DIR, default ../shared/sdk),
# unless ZEL_NO_MACOS=1 or the macOS toolchain is missing (CI=true: a failure).
# package-info.json names only the platforms whose binaries went in. Either way
# the run says which headers each binary was built against. Fails when a
# deliverable is missing; without the MinGW cross compilers it says so and stops.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
presets=(windows-x64 windows-x86)
sdk_args=()
if [[ -n ${MAX_SDK_DIR:-} || -n ${MIN_API_DIR:-} ]]; then
  presets=(windows-x64-sdk windows-x86-sdk)
  # Relative paths are taken from where the script was called.
  absolute() { [[ $1 == /* ]] && echo "$1" || echo "$caller_dir/$1"; }
  [[ -z ${MAX_SDK_DIR:-} ]] || sdk_args+=("-DMAX_SDK_DIR=$(absolute "$MAX_SDK_DIR")")
  [[ -z ${MIN_API_DIR:-} ]] || sdk_args+=("-DMIN_API_DIR=$(absolute "$MIN_API_DIR")")
fi
for preset in "${presets[@]}"; do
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

for preset in "${presets[@]}"; do
  echo "=== ${preset}: configure, build"
  cmake --preset "$preset" "${sdk_args[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# The macOS bundles go in only from the SDK, and only once the checker passed them.
macos_dir=""
if ((${#sdk_args[@]})) && [[ ${ZEL_NO_MACOS:-0} != 1 ]]; then
  echo "=== macos-sdk: configure, build, check"
  scripts/test-macos.sh
  if [[ $(cat build/macos-summary.txt) == "macos: ok,"* ]]; then
    macos_dir=$PWD/build/macos-sdk/externals
  fi
fi
[[ -n $macos_dir ]] || echo "package: no macOS bundles in this package"

echo "=== package"
cmake --preset default \
  "-DZEL_PACKAGE_WINDOWS_X64_DIR=$PWD/build/${presets[0]}/externals" \
  "-DZEL_PACKAGE_WINDOWS_X86_DIR=$PWD/build/${presets[1]}/externals" \
  "-DZEL_PACKAGE_MACOS_DIR=$macos_dir" >/dev/null
ZEL_PACKAGE_REQUIRE_ALL=1 cmake --build --preset default --target max_package
echo "package: build/default/package/zel.artnet"
