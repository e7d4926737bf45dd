#!/usr/bin/env bash
# Makes a release of the package, from Cycling '74's SDK only:
#
#   build/release/zel.artnet-<version>.zip          the package folder zel.artnet/ as Max
#                                                   reads it, every binary stripped
#   build/release/zel.artnet-<version>-symbols.zip  their debug information: zel.artnet/externals/
#                                                   <binary>.debug (unzipped over the package it
#                                                   lies beside its binary, where a debugger looks)
#                                                   and a list of each binary's build id
#   build/release/SHA256SUMS                        the two archives' checksums
#
# <version> is the top CMakeLists.txt's project version; CHANGELOG.md must have an entry for it.
# It builds, in the presets windows-x64-sdk and windows-x86-sdk (the Max SDK and Min-API in
# ../shared/sdk, or ZEL_SDK_DIR), their target `deliverables`: what package/classes.txt lists
# for each, or a failure naming a class listed there that the build does not make, from empty
# build folders as well as from those the tests left. It refuses to go on without the SDK, or
# when a binary was built against our stand-in host. The stand-in is ours: it lets the tests
# load the externals here, but its headers are not Max's, and a binary built on them is not
# what Max was made to load. Each Windows binary keeps a build id and gets a debug link to its
# .debug file.
#
# The macOS bundles (preset macos-sdk, built and checked by scripts/test-macos.sh; or those in
# ZEL_MACOS_DIR) are stripped too, their debug information gathered into <bundle>.dSYM in the
# symbols archive, and checked again. Without them (no macOS toolchain, ZEL_NO_MACOS=1) the
# package says that it is for Windows only.
#
#   ZEL_SDK_DIR     Cycling '74's SDK (default ../shared/sdk)
#   ZEL_MACOS_DIR   the macOS bundles (default: the macos-sdk build's, once checked)
#   ZEL_JOBS        build jobs (default: nproc, at most 8)
#   SOURCE_DATE_EPOCH  the time stamp of every archived file and of each Windows binary's
#                   header (default: the last commit's)
#
# The same commit gives the same archives, byte for byte, wherever and whenever it is built on
# a machine that scripts/setup.sh set up: the binaries hold no path of the build machine
# (cmake/ZelReproducible.cmake), their build ids and UUIDs are hashes of their contents, and
# the archives' entries have fixed order, times and modes. The test command's release stage
# builds the release a second time, in another folder, and compares
# (scripts/tests/reproducible_release_test.sh).
#
# scripts/check-release.py checks what this writes; scripts/test.sh runs both.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
absolute() { [[ $1 == /* ]] && echo "$1" || echo "$caller_dir/$1"; }

fail() {
  echo "release: $*" >&2
  exit 1
}

sdk=$(absolute "${ZEL_SDK_DIR:-$PWD/../shared/sdk}")
if [[ ! -d $sdk/max-sdk-8.0.3 || ! -d $sdk/min-api ]]; then
  fail "no Cycling '74 SDK in $sdk (max-sdk-8.0.3/ and min-api/). A release is built from the SDK only:
  our stand-in host (host/) lets the tests load the externals here, but its headers are ours, not
  Max's, and a binary built on them is not what Max was made to load. Put the SDK there or set
  ZEL_SDK_DIR (docs/building.md)."
fi

scripts/setup.sh
# The commit's time: the time of every archived file, and what the strip below writes
# into each Windows binary's header (binutils reads it there).
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
jobs=${ZEL_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
out=$PWD/build/release
presets=(windows-x64-sdk windows-x86-sdk)
# The presets find the SDK in ../shared/sdk themselves; another folder is
# passed on (as scripts/test-windows.sh does, so that both share one build).
sdk_args=()
[[ -z ${ZEL_SDK_DIR:-} ]] || sdk_args=("-DMAX_SDK_DIR=$sdk/max-sdk-8.0.3" "-DMIN_API_DIR=$sdk/min-api")

for preset in "${presets[@]}"; do
  echo "=== ${preset}: configure, build the externals that package/classes.txt lists"
  cmake --preset "$preset" "${sdk_args[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target deliverables
done

# The macOS bundles go in only once our checker passed them (as for scripts/package.sh),
# or from the folder that ZEL_MACOS_DIR names.
macos_dir=""
if [[ -n ${ZEL_MACOS_DIR:-} ]]; then
  macos_dir=$(absolute "$ZEL_MACOS_DIR")
elif [[ ${ZEL_NO_MACOS:-0} != 1 ]]; then
  echo "=== macos-sdk: configure, build, check"
  ZEL_SDK_DIR=$sdk scripts/test-macos.sh
  if [[ $(cat build/macos-summary.txt) == "macos: ok,"* ]]; then
    macos_dir=$PWD/build/macos-sdk/externals
  fi
fi
[[ -n $macos_dir ]] || echo "release: no macOS bundles in this release: the package says it is for Windows only"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-x64-sdk/CMakeCache.txt)
[[ -n $version ]] || fail "no project version in build/windows-x64-sdk/CMakeCache.txt"
grep -Eq "^## ${version//./\\.}\$" CHANGELOG.md ||
  fail "CHANGELOG.md has no entry \"## $version\" for the project version $version (CMakeLists.txt)"

# Every binary must come from the SDK: the build leaves a note of its headers beside it.
for note in build/windows-x64-sdk/externals/*.headers build/windows-x86-sdk/externals/*.headers; do
  if ! grep -Eq "built against (the Max SDK|Min-API)," "$note"; then
    fail "$(cat "$note") — a release is built from Cycling '74's SDK only, not from our stand-in"
  fi
done

rm -rf "$out"
stage=$out/stage
symbols=$out/symbols
mkdir -p "$stage" "$symbols/zel.artnet/externals"
macos_args=()
if [[ -n $macos_dir ]]; then
  macos_args=("-DMACOS_DIR=$macos_dir")
fi
echo "=== package $version"
cmake "-DSOURCE_DIR=$PWD/package" "-DPACKAGE_DIR=$stage/zel.artnet" "-DVERSION=$version" \
  "-DWINDOWS_X64_DIR=$PWD/build/windows-x64-sdk/externals" \
  "-DWINDOWS_X86_DIR=$PWD/build/windows-x86-sdk/externals" \
  "${macos_args[@]}" -DREQUIRE_ALL=ON -P package/cmake/assemble.cmake
# The SDK's licence files travel with the binaries built from it, taken from
# the SDK where it lies (THIRD-PARTY-NOTICES names each one).
mkdir -p "$stage/zel.artnet/licenses"
cp "$sdk/max-sdk-8.0.3/LICENSE.md" "$stage/zel.artnet/licenses/max-sdk-LICENSE.md"
cp "$sdk/min-api/License.md" "$stage/zel.artnet/licenses/min-api-License.md"
cp "$sdk/min-api/max-sdk-base/LICENSE.md" "$stage/zel.artnet/licenses/max-sdk-base-LICENSE.md"
cp "$sdk/min-api/include/readerwriterqueue/LICENSE.md" "$stage/zel.artnet/licenses/readerwriterqueue-LICENSE.md"

echo "=== strip: debug information into the symbols archive"
manifest=$symbols/zel.artnet-$version-symbols.txt
{
  echo "Debug information of zel.artnet $version: each binary, its build id and its debug file."
  echo "Unzipped over the package, each .debug file lies beside its binary, whose debug link names it."
  echo
} >"$manifest"
# A PE file's import and export tables, as objdump prints them.
loader_tables() {  # TRIPLE FILE
  "$1-objdump" -p "$2" | awk '/^The Import Tables/ { on = 1 }
    on { print }
    on && /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    names && /^$/ { exit }'
}
unstripped=0
stripped=0
for binary in "$stage"/zel.artnet/externals/*.mxe64 "$stage"/zel.artnet/externals/*.mxe; do
  name=$(basename "$binary")
  case $name in
    *.mxe64) triple=x86_64-w64-mingw32 ;;
    *.mxe) triple=i686-w64-mingw32 ;;
  esac
  build_id=$("$triple-objdump" -p "$binary" | sed -n 's/.*format RSDS signature \([0-9a-f]*\) age.*/\1/p')
  [[ -n $build_id ]] || fail "$name has no build id (linked without --build-id?)"
  before=$(stat -c %s "$binary")
  "$triple-objcopy" --only-keep-debug "$binary" "$symbols/zel.artnet/externals/$name.debug"
  "$triple-strip" --strip-all "$binary"
  "$triple-objcopy" "--add-gnu-debuglink=$symbols/zel.artnet/externals/$name.debug" "$binary"
  # The strip leaves what the loader reads alone: the same exports and imports.
  original=$(dirname "$(grep -l "^$name:" build/windows-*-sdk/externals/*.headers | head -1)")/$name
  if ! cmp -s <(loader_tables "$triple" "$original") <(loader_tables "$triple" "$binary"); then
    fail "$name: stripping changed its import or export tables"
  fi
  after=$(stat -c %s "$binary")
  unstripped=$((unstripped + before))
  stripped=$((stripped + after))
  printf '%-30s %9d -> %8d bytes\n' "$name" "$before" "$after"
  echo "externals/$name build-id $build_id debug externals/$name.debug" >>"$manifest"
done
# A macOS bundle's debug map names the build's object files: dsymutil gathers
# their debug information into a .dSYM for the symbols archive, and the strip
# takes the map and the local symbols out (llvm-strip re-signs what the linker
# signed). Our checker then reads each bundle again.
bundles=()
# dsymutil joins the slices' dSYMs with "lipo": LLVM's, under that name.
lipo_dir=$out/lipo
mkdir -p "$lipo_dir"
ln -sf "$(command -v llvm-lipo-14)" "$lipo_dir/lipo"
for bundle in "$stage"/zel.artnet/externals/*.mxo; do
  [[ -d $bundle ]] || continue
  name=$(basename "$bundle")
  binary=$bundle/Contents/MacOS/${name%.mxo}
  before=$(stat -c %s "$binary")
  # The debug map names the objects relative to the tree (cmake/toolchains/macos-zig-rules.cmake),
  # which is where this runs; one it cannot read would leave the dSYM without them.
  if ! warnings=$(PATH=$lipo_dir:$PATH dsymutil-14 "$binary" -o "$symbols/zel.artnet/externals/$name.dSYM" 2>&1) ||
    [[ -n $warnings ]]; then
    fail "dsymutil on $name: $warnings"
  fi
  llvm-strip-14 -x "$binary"
  printf '%-30s %9d -> %8d bytes\n' "$name" "$before" "$(stat -c %s "$binary")"
  echo "externals/$name debug externals/$name.dSYM" >>"$manifest"
  bundles+=("$bundle")
done
if ((${#bundles[@]})); then
  python3 scripts/check-mxo.py --sdk "$sdk/min-api/max-sdk-base/c74support" \
    --libsystem build/tools/zig/lib/libc/darwin/libSystem.11.tbd \
    --slice x86_64=10.11 --slice arm64=11.0 "${bundles[@]}" || fail "a stripped macOS bundle fails our checker"
fi
printf 'all Windows binaries: %d -> %d bytes\n' "$unstripped" "$stripped"

# The same bytes for the same commit: fixed modes (what a file was copied from, or a link's
# umask, decides nothing) and time stamps, in UTC (zip writes the local time of the zone it
# runs in), entries in one order, no extra attributes.
find "$stage" "$symbols" -type d -exec chmod 755 {} +
find "$stage" "$symbols" -type f -exec chmod 644 {} +
find "$stage" -type f -path '*.mxo/Contents/MacOS/*' -exec chmod 755 {} +
find "$stage" "$symbols" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
package_zip=zel.artnet-$version.zip
symbols_zip=zel.artnet-$version-symbols.zip
(cd "$stage" && LC_ALL=C find zel.artnet | LC_ALL=C sort | TZ=UTC zip -X -q -y "$out/$package_zip" -@)
(cd "$symbols" && LC_ALL=C find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -X -q -y "$out/$symbols_zip" -@)
(cd "$out" && sha256sum "$package_zip" "$symbols_zip" >SHA256SUMS)
rm -rf "$stage" "$symbols" "$lipo_dir"

echo "release $version:"
(cd "$out" && ls -l "$package_zip" "$symbols_zip" SHA256SUMS | awk '{printf "  build/release/%s (%d bytes)\n", $9, $5}')
