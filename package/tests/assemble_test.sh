#!/usr/bin/env bash
# What package/cmake/assemble.cmake lays out from the build folders it is
# given: the deliverables in externals/ (the macOS bundles as whole folders),
# and package-info.json's "os" naming exactly the platforms of the binaries
# that went in, read from the files themselves (a universal Mach-O file holds
# two). Deliverables here are stand-ins with real headers: the script reads
# nothing else of them.
set -uo pipefail
package="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=SCRIPTDIR/../../scripts/lib/shell-test.sh
source "$package/../scripts/lib/shell-test.sh"

# The classes of each build, as the package ships them (classes.txt).
shipped() {  # BUILD
  awk -v build="$1" '!/^#/ { for (i = 2; i <= NF; i++) if ($i == build) print $1 }' "$package/classes.txt"
}
mapfile -t classes_x64 < <(shipped x64)
mapfile -t classes_x86 < <(shipped x86)
mapfile -t classes_mac < <(shipped macos)
((${#classes_x64[@]} && ${#classes_x86[@]} && ${#classes_mac[@]})) || failure "classes.txt lists no class of some build"

# Mach-O headers: universal (big-endian count, then cputype of each slice every
# 20 bytes), and one 64-bit slice (little-endian cputype after the magic).
universal='\xca\xfe\xba\xbe\x00\x00\x00\x02\x01\x00\x00\x07\x00\x00\x00\x03\x00\x00\x10\x00\x00\x00\x10\x00\x00\x00\x00\x0c\x01\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x20\x00\x00\x00\x10\x00\x00\x00\x00\x0e'
thin_x86_64='\xcf\xfa\xed\xfe\x07\x00\x00\x01\x03\x00\x00\x00\x08\x00\x00\x00'
thin_arm64='\xcf\xfa\xed\xfe\x0c\x00\x00\x01\x00\x00\x00\x00\x08\x00\x00\x00'

windows() {  # DIR SUFFIX CLASS...
  local dir=$1 suffix=$2 class
  shift 2
  mkdir -p "$dir"
  for class in "$@"; do printf 'MZ' >"$dir/$class.$suffix"; done
}
macos() {  # DIR HEADER CLASS...
  local dir=$1 header=$2 class
  shift 2
  for class in "$@"; do
    mkdir -p "$dir/$class.mxo/Contents/MacOS"
    printf '%s' "iLaX????" >"$dir/$class.mxo/Contents/PkgInfo"
    printf '%b' "$header" >"$dir/$class.mxo/Contents/MacOS/$class"
  done
}

# Whether the os of a package-info.json is, as JSON, the one expected.
cat >"$work/os.cmake" <<'EOF'
file(READ "${FILE}" info)
string(JSON os ERROR_VARIABLE error GET "${info}" os)
if(error)
  set(os "{}")
endif()
string(JSON same EQUAL "${os}" "${EXPECTED}")
message("${same} ${os}")
EOF

assemble() {  # CASE [-D...]: lays out $work/CASE/package
  local case=$1
  shift
  cmake "-DSOURCE_DIR=$package" "-DPACKAGE_DIR=$work/$case/package" \
    "-DWINDOWS_X64_DIR=$work/$case/x64" "-DWINDOWS_X86_DIR=$work/$case/x86" -DVERSION=1.0.0 "$@" \
    -P "$package/cmake/assemble.cmake" >"$work/$case/assemble.log" 2>&1
}

# CASE | what the build folders hold | the os of package-info.json
while IFS='|' read -r case holds expected; do
  mkdir -p "$work/$case"
  args=()
  for part in $holds; do
    case $part in
      x64) windows "$work/$case/x64" mxe64 "${classes_x64[@]}" ;;
      x86) windows "$work/$case/x86" mxe "${classes_x86[@]}" ;;
      mac-*)
        header=${part#mac-}
        macos "$work/$case/mac" "${!header}" "${classes_mac[@]}"
        args=("-DMACOS_DIR=$work/$case/mac")
        ;;
    esac
  done
  if ! assemble "$case" "${args[@]}"; then
    failure "$case: assemble.cmake failed: $(cat "$work/$case/assemble.log")"
    continue
  fi
  got=$(cmake "-DFILE=$work/$case/package/package-info.json" "-DEXPECTED=$expected" -P "$work/os.cmake" 2>&1)
  [[ $got == ON* ]] || failure "$case: os is ${got#* }, expected $expected"
  if [[ $holds == *mac-* ]]; then
    for class in "${classes_mac[@]}"; do
      [[ -f $work/$case/package/externals/$class.mxo/Contents/MacOS/$class &&
        -f $work/$case/package/externals/$class.mxo/Contents/PkgInfo ]] ||
        failure "$case: externals/$class.mxo is not the whole bundle"
    done
  fi
done <<'EOF'
all|x64 x86 mac-universal|{"windows": {"min_version": "7", "platform": ["x64", "ia32"]}, "macintosh": {"min_version": "10.11", "platform": ["x64", "aarch64"]}}
windows|x64 x86|{"windows": {"min_version": "7", "platform": ["x64", "ia32"]}}
windows-x64|x64|{"windows": {"min_version": "7", "platform": ["x64"]}}
intel-mac|x64 mac-thin_x86_64|{"windows": {"min_version": "7", "platform": ["x64"]}, "macintosh": {"min_version": "10.11", "platform": ["x64"]}}
arm-mac|mac-thin_arm64|{"macintosh": {"min_version": "10.11", "platform": ["aarch64"]}}
none||{}
EOF

# For a release every deliverable must be there: a macOS folder without one of
# the bundles fails, naming it.
mkdir -p "$work/short"
windows "$work/short/x64" mxe64 "${classes_x64[@]}"
windows "$work/short/x86" mxe "${classes_x86[@]}"
macos "$work/short/mac" "$universal" qz.set-matrix zel.artnet.controller zel.artnet.in
if assemble short "-DMACOS_DIR=$work/short/mac" -DREQUIRE_ALL=ON; then
  failure "a macOS folder without zel.artnet.nodes.mxo passed under REQUIRE_ALL"
elif ! grep -q 'zel.artnet.nodes.mxo' "$work/short/assemble.log"; then
  failure "the missing bundle is not named: $(cat "$work/short/assemble.log")"
fi

((fail == 0)) && echo "assemble: externals and package-info.json's os for each kind of build folder; a missing bundle fails a release"
exit $fail
