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
refused=0
expect() { # <case> <slices> <text its refusal must hold, or "" for acceptance>
  local case="$1" want="$3" out rc slices=() s
  for s in $2; do slices+=(--slice "$s"); done
  out="$("${check[@]}" "${slices[@]}" "$neg/$case/probe.mxo" 2>&1)"; rc=$?
  if [[ -z "$want" ]]; then
    [[ $rc -eq 0 ]] || { echo "$out"; failures+=("control $case refused"); }
  elif [[ $rc -eq 0 ]] || ! grep -qF "$want" <<<"$out"; then
    echo "$out"; failures+=("control $case not refused for: $want")
  else
    echo "control $case refused: $(grep -F "$want" <<<"$out" | head -1)"
    refused=$((refused + 1))
  fi
}
expect good x86_64=10.11 ""
expect foreign x86_64=10.11 "names neither Max's nor libSystem's: ['_zel_not_in_max']"
expect dylib x86_64=10.11 "file type DYLIB, not MH_BUNDLE"
expect too-new x86_64=10.11 "needs macOS 10.15, above 10.11"
expect signed "x86_64=10.11 arm64=11.0" ""
expect flipped "x86_64=10.11 arm64=11.0" "arm64: code signature: page $(cat "$neg/flipped/page") ("
expect unsigned "x86_64=10.11 arm64=11.0" "arm64: arm64 code without a code signature"

if [[ ${#failures[@]} -gt 0 ]]; then
  finish fail "FAILED: ${failures[*]}"
fi
finish ok "ok, $checked universal bundles (x86_64 10.11, arm64 11.0) pass the checker; it refuses its $refused negative controls"
