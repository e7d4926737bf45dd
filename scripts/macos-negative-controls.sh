#!/usr/bin/env bash
# Builds the bundles that scripts/check-mxo.py must refuse, each beside a
# well-made one from the same source that it must accept:
#   good       an x86_64 bundle for 10.11 that calls one Max function
#   foreign    the same, also calling a name that Max does not have
#   dylib      the good code linked as a dylib in place of a bundle
#   too-new    the good code with 10.15 as its minimum macOS
# Each lands in <out>/<case>/probe.mxo, with Cycling '74's Info.plist and PkgInfo.
#   scripts/macos-negative-controls.sh <out dir> <tools dir> <max-sdk-base script dir>
set -euo pipefail
out="$1" tools="$2" script="$3"
zig="$tools/zig/zig"
tbd="$tools/zig/lib/libc/darwin/libSystem.11.tbd"
ld="$(command -v ld64.lld-14 || command -v ld64.lld)"
export ZIG_GLOBAL_CACHE_DIR="$tools/zig-cache" ZIG_LOCAL_CACHE_DIR="$tools/zig-cache"
rm -rf "$out"; mkdir -p "$out"
cat > "$out/probe.c" <<'C'
void object_post(void *x, const char *s, ...);
#ifdef FOREIGN
void zel_not_in_max(void);
#endif
int ext_main(void) {
  object_post(0, "probe");
#ifdef FOREIGN
  zel_not_in_max();
#endif
  return 0;
}
C
"$zig" cc -target x86_64-macos.10.11 -O2 -c "$out/probe.c" -o "$out/good.o"
"$zig" cc -target x86_64-macos.10.11 -O2 -DFOREIGN -c "$out/probe.c" -o "$out/foreign.o"
link() { # <case> <object> <kind> <min os> [extra...]
  local case="$1" obj="$2" kind="$3" min="$4"; shift 4
  local b="$out/$case/probe.mxo/Contents"
  mkdir -p "$b/MacOS"
  sed -e 's/${MACOSX_BUNDLE_EXECUTABLE_NAME}/probe/g' "$script/Info.plist.in" > "$b/Info.plist"
  cp "$script/PkgInfo" "$b/PkgInfo"
  "$ld" -arch x86_64 -platform_version macos "$min" 11.0 "$kind" -exported_symbol _ext_main \
    -U _object_post "$@" "$obj" "$tbd" -o "$b/MacOS/probe"
}
link good "$out/good.o" -bundle 10.11
link foreign "$out/foreign.o" -bundle 10.11 -U _zel_not_in_max
link dylib "$out/good.o" -dylib 10.11
link too-new "$out/good.o" -bundle 10.15
