#!/usr/bin/env bash
# Builds libc++ and libc++abi from the sources that ship with Zig, once per
# macOS slice, into build/tools/libcxx/<zig target>/libc++.a.
#
# Zig's own prebuilt libc++ is made for macOS 11 and calls aligned_alloc,
# which macOS has only from 10.15; a bundle for 10.11 would then fail to load
# on older systems. Built here for each deployment target, the library uses
# only what that system has. filesystem/operations.cpp needs 10.12
# (utimensat, fchmodat and friends) and is left out: none of our code uses
# std::filesystem, and a stray use fails the link instead of a Mac's load.
# barrier.cpp (C++20's std::barrier, which we do not use either) is left out
# too: Zig's Clang names an unnamed struct in it by the file's full path in the
# debug information, which no prefix map reaches.
#
# The library holds no path of this machine: its debug information names the
# tools folder /src/zel.artnet/build/tools, as the bundles' own compiles do
# (cmake/ZelReproducible.cmake), so that it is the same bytes wherever it is
# built. A library built with other flags than these is built again.
#
#   scripts/build-macos-libcxx.sh [zig target...]   (default: both slices)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
tools="${ZEL_TOOLS_DIR:-$root/build/tools}"
# Zig finds its headers by its own real path: so are they named here.
tools="$(realpath "$tools")"
zig="$tools/zig/zig"
lib="$tools/zig/lib"
jobs="${ZEL_JOBS:-4}"
[[ -x "$zig" ]] || { echo "build-macos-libcxx: $zig is missing (scripts/install-zig.sh)" >&2; exit 1; }
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(x86_64-macos.10.11 aarch64-macos.11.0)

export ZIG_GLOBAL_CACHE_DIR="$tools/zig-cache" ZIG_LOCAL_CACHE_DIR="$tools/zig-cache"

cxx_sources=$(cd "$lib/libcxx/src" && ls *.cpp ryu/*.cpp experimental/*.cpp \
  filesystem/directory_iterator.cpp filesystem/int128_builtins.cpp \
  | grep -v -e '^filesystem/operations.cpp$' -e '^barrier.cpp$')
abi_sources=$(cd "$lib/libcxxabi/src" && ls *.cpp | grep -v '^cxa_noexception.cpp$')

# compile_one <source> <object>, with the flags of the slice being built.
compile_one() {
  eval "set -- $(printf '%q ' "$1" "$2") $ZEL_LIBCXX_FLAGS"
  local src="$1" obj="$2"; shift 2
  "$ZEL_ZIG" c++ "$@" -c "$src" -o "$obj"
}
export -f compile_one
export ZEL_ZIG="$zig"

for target in "${targets[@]}"; do
  out="$tools/libcxx/$target"
  major="${target##*macos.}"; major="${major%%.*}"
  [[ "$major" -lt 11 ]] && major=11
  arch="${target%%-*}"
  # Zig has libc headers from macOS 11 on; their availability marks follow
  # -target, so the older deployment target still holds.
  sys=(-idirafter "$lib/libc/include/$arch-macos.$major-none"
       -idirafter "$lib/libc/include/any-macos.$major-any"
       -idirafter "$lib/libc/include/any-macos-any")
  # DWARF call frames only where compact unwind cannot say it, as the bundles'
  # compiles do (the top CMakeLists.txt gives the reason).
  common=(-target "$target" "${sys[@]}" -std=c++20 -O2 -DNDEBUG -fPIC
          "-ffile-prefix-map=$tools=/src/zel.artnet/build/tools" -femit-dwarf-unwind=no-compact-unwind
          -fvisibility=hidden -fvisibility-inlines-hidden -funwind-tables -faligned-allocation
          -Werror=unguarded-availability -Wno-user-defined-literals
          -D_LIBCPP_BUILDING_LIBRARY -D_LIBCPP_DISABLE_NEW_DELETE_DEFINITIONS
          -D_LIBCPP_ENABLE_CXX17_REMOVED_UNEXPECTED_FUNCTIONS
          -DLIBCXX_BUILDING_LIBCXXABI -D_LIBCXXABI_BUILDING_LIBRARY
          -I "$lib/libcxx/src" -I "$lib/libcxxabi/src")
  export ZEL_LIBCXX_FLAGS
  ZEL_LIBCXX_FLAGS="$(printf '%q ' "${common[@]}")"
  recipe="$ZEL_LIBCXX_FLAGS $cxx_sources $abi_sources"
  if [[ -f "$out/libc++.a" && "$(cat "$out/recipe" 2>/dev/null)" == "$recipe" ]]; then
    continue
  fi
  objs="$out/obj"
  rm -rf "$objs"; mkdir -p "$objs"
  echo "build-macos-libcxx: $target"
  {
    for s in $cxx_sources; do printf '%s\n' "$lib/libcxx/src/$s"; done
    for s in $abi_sources; do printf '%s\n' "$lib/libcxxabi/src/$s"; done
  } | while read -r src; do
    name="${src#"$lib"/}"; printf '%s\0%s\0' "$src" "$objs/${name//\//_}.o"
  done | (cd "$objs" && xargs -0 -n 2 -P "$jobs" bash -c 'compile_one "$@" || exit 255' compile) \
    || { echo "build-macos-libcxx: a source failed for $target" >&2; exit 1; }
  rm -f "$out/libc++.a.tmp" "$out/recipe"
  (cd "$objs" && LC_ALL=C "$zig" ar rcs "$out/libc++.a.tmp" $(LC_ALL=C ls))
  mv "$out/libc++.a.tmp" "$out/libc++.a"
  printf '%s' "$recipe" >"$out/recipe"
  rm -rf "$objs"
done
