#!/usr/bin/env bash
# Builds the preset macos-sdk (universal .mxo bundles, cross-built) and checks
# every bundle and slice with scripts/check-mxo.py, then proves the checker
# with bundles it must refuse (scripts/macos-negative-controls.sh). Writes one
# line to build/macos-summary.txt and exits non-zero on any failure. Without
# the toolchain (scripts/setup.sh) or ../shared/sdk it says that it skipped;
# under CI=true a skip is a failure.
#
#   ZEL_SDK_DIR   Cycling '74's SDK (default ../shared/sdk, where the preset
#                 looks), holding min-api/ and max-sdk-base-script/
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tools="$root/build/tools"
summary="$root/build/macos-summary.txt"
sdk="${ZEL_SDK_DIR:-$root/../shared/sdk}"
[[ $sdk == /* ]] || sdk="$root/$sdk"
mkdir -p "$root/build"

finish() { # <status word> <text>
  echo "macos: $2" | tee "$summary"
  [[ "$1" == ok ]] && exit 0
  [[ "$1" == skip && "${CI:-}" != true ]] && exit 0
  exit 1
}

missing=()
[[ -x "$tools/zig/zig" ]] || missing+=("zig (build/tools/zig)")
for t in x86_64-macos.10.11 aarch64-macos.11.0; do
  [[ -f "$tools/libcxx/$t/libc++.a" ]] || missing+=("libc++ for $t")
done
for p in ld64.lld-14 llvm-objdump-14 llvm-nm-14 llvm-lipo-14 python3; do
  command -v "$p" >/dev/null || missing+=("$p")
done
[[ -d "$sdk/min-api" && -d "$sdk/max-sdk-base-script/script" ]] || missing+=("$sdk (Cycling '74's SDK)")
if [[ ${#missing[@]} -gt 0 ]]; then
  finish skip "skipped, missing ${missing[*]} (scripts/setup.sh installs the toolchain)"
fi

log="$root/build/macos-build.log"
if ! { cmake --preset macos-sdk "-DMIN_API_DIR=$sdk/min-api" "-DZEL_MAX_SDK_SCRIPT_DIR=$sdk/max-sdk-base-script/script" &&
       cmake --build --preset macos-sdk; } >"$log" 2>&1; then
  tail -n 30 "$log"
  finish fail "FAILED: the build of macos-sdk (see $log)"
fi

check=(python3 "$root/scripts/check-mxo.py" --sdk "$sdk/min-api/max-sdk-base/c74support"
       --libsystem "$tools/zig/lib/libc/darwin/libSystem.11.tbd")
mapfile -t bundles < <(awk '!/^#/ && / macos/ { print $1 }' "$root/package/classes.txt")
failures=()
checked=0
for b in "${bundles[@]}"; do
  path="$root/build/macos-sdk/externals/$b.mxo"
  if ! "${check[@]}" --slice x86_64=10.11 --slice arm64=11.0 "$path"; then
    failures+=("$b")
  fi
  checked=$((checked + 1))
done

# The checker itself: what it must accept, and what it must refuse, for the
# reason it must give.
neg="$root/build/macos-sdk/negative"
if ! scripts/macos-negative-controls.sh "$neg" "$tools" "$sdk/max-sdk-base-script/script" >>"$log" 2>&1; then
  finish fail "FAILED: the negative controls could not be built (see $log)"
fi
expect() { # <case> <text its refusal must hold, or "" for acceptance>
  local out rc
  out="$("${check[@]}" --slice x86_64=10.11 "$neg/$1/probe.mxo" 2>&1)"; rc=$?
  if [[ -z "$2" ]]; then
    [[ $rc -eq 0 ]] || { echo "$out"; failures+=("control $1 refused"); }
  elif [[ $rc -eq 0 ]] || ! grep -qF "$2" <<<"$out"; then
    echo "$out"; failures+=("control $1 not refused for: $2")
  else
    echo "control $1 refused: $(grep -F "$2" <<<"$out" | head -1)"
  fi
}
expect good ""
expect foreign "names neither Max's nor libSystem's: ['_zel_not_in_max']"
expect dylib "file type DYLIB, not MH_BUNDLE"
expect too-new "needs macOS 10.15, above 10.11"

if [[ ${#failures[@]} -gt 0 ]]; then
  finish fail "FAILED: ${failures[*]}"
fi
finish ok "ok, $checked universal bundles (x86_64 10.11, arm64 11.0) pass the checker; it refuses its 3 negative controls"
