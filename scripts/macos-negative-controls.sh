#!/usr/bin/env bash
# Builds the bundles that scripts/check-mxo.py must refuse, each beside a
# well-made one from the same source that it must accept:
#   good       an x86_64 bundle for 10.11 that calls one Max function
#   foreign    the same, also calling a name that Max does not have
#   dylib      the good code linked as a dylib in place of a bundle
#   too-new    the good code with 10.15 as its minimum macOS
#   signed     the good code as a universal bundle, its arm64 slice ad-hoc
#              signed by the linker, as the preset macos-sdk builds them
#   flipped    a copy of signed with one byte of the arm64 slice's __text
#              flipped; <out>/flipped/page holds the number of its page
#   unsigned   the universal bundle with its arm64 slice left unsigned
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
"$zig" cc -target aarch64-macos.11.0 -O2 -c "$out/probe.c" -o "$out/good-arm64.o"
bundle() { # <case>: the bundle's folders, Info.plist and PkgInfo
  local b="$out/$1/probe.mxo/Contents"
  mkdir -p "$b/MacOS"
  sed -e 's/${MACOSX_BUNDLE_EXECUTABLE_NAME}/probe/g' "$script/Info.plist.in" > "$b/Info.plist"
  cp "$script/PkgInfo" "$b/PkgInfo"
}
exe() { echo "$out/$1/probe.mxo/Contents/MacOS/probe"; }
link() { # <output> <arch> <object> <kind> <min os> [extra...]
  local output="$1" arch="$2" obj="$3" kind="$4" min="$5"; shift 5
  "$ld" -arch "$arch" -platform_version macos "$min" 11.0 "$kind" -exported_symbol _ext_main \
    -U _object_post "$@" "$obj" "$tbd" -o "$output"
}
for c in good foreign dylib too-new signed unsigned; do bundle "$c"; done
link "$(exe good)" x86_64 "$out/good.o" -bundle 10.11
link "$(exe foreign)" x86_64 "$out/foreign.o" -bundle 10.11 -U _zel_not_in_max
link "$(exe dylib)" x86_64 "$out/good.o" -dylib 10.11
link "$(exe too-new)" x86_64 "$out/good.o" -bundle 10.15
link "$out/arm64-signed" arm64 "$out/good-arm64.o" -bundle 11.0 -adhoc_codesign
link "$out/arm64-unsigned" arm64 "$out/good-arm64.o" -bundle 11.0 -no_adhoc_codesign
llvm-lipo-14 -create "$(exe good)" "$out/arm64-signed" -output "$(exe signed)"
llvm-lipo-14 -create "$(exe good)" "$out/arm64-unsigned" -output "$(exe unsigned)"
cp -r "$out/signed" "$out/flipped"
# The middle byte of __text in the arm64 slice, found from the fat header and
# the slice's own load commands; the page is counted from the slice's start,
# as its signature counts.
python3 - "$out/flipped/probe.mxo/Contents/MacOS/probe" >"$out/flipped/page" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
assert struct.unpack_from(">I", data)[0] == 0xCAFEBABE, "not a universal file"
slices = [struct.unpack_from(">iiIII", data, 8 + 20 * i) for i in range(struct.unpack_from(">I", data, 4)[0])]
base = next(offset for cpu, _, offset, _, _ in slices if cpu == 0x0100000C)
ncmds = struct.unpack_from("<I", data, base + 16)[0]
at, where = base + 32, None
for _ in range(ncmds):
    cmd, cmdsize = struct.unpack_from("<II", data, at)
    if cmd == 0x19:  # LC_SEGMENT_64, then its sections of 80 bytes
        for k in range(struct.unpack_from("<I", data, at + 64)[0]):
            section = at + 72 + 80 * k
            if data[section:section + 16].rstrip(b"\0") == b"__text":
                size, offset = struct.unpack_from("<QI", data, section + 40)
                where = offset + size // 2
    at += cmdsize
assert where is not None, "no __text in the arm64 slice"
data[base + where] ^= 0x01
open(path, "wb").write(data)
print(where // 4096)
PY
