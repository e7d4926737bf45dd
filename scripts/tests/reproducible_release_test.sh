#!/usr/bin/env bash
# The same commit gives the same release, byte for byte, wherever and whenever it is built, and
# no file of it holds a path of the machine that built it.
#
# Run after scripts/release.sh (the test command's release stage runs both): it builds the
# release a second time, with scripts/release.sh, in a copy of the tree at another path,
# build/repro/tree (the files git tracks and the new ones it does not ignore, as they are now:
# what the release in build/release was made from), with nothing built there before, minutes
# after the tree's own builds, under another umask and time zone; then compares the two
# SHA256SUMS, and looks in every file of both releases for the tree's path, the copy's, the
# folder that holds the tree, the SDK's, the tools' and $HOME. The copy uses this tree's tools
# (Zig and the libc++ that scripts/build-macos-libcxx.sh made, itself free of paths), so only
# what ships is built again. It is removed after a pass and kept after a failure, with the
# differing files named.
#
#   ZEL_SDK_DIR, ZEL_JOBS, ZEL_NO_MACOS   as for scripts/release.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=SCRIPTDIR/../lib/shell-test.sh
source "$root/scripts/lib/shell-test.sh"
cd "$root" || exit 1

release=$root/build/release
copy=$root/build/repro/tree
if [[ ! -f $release/SHA256SUMS ]]; then
  echo "FAIL: no $release/SHA256SUMS: run scripts/release.sh first"
  exit 1
fi
sdk=$(realpath "${ZEL_SDK_DIR:-$root/../shared/sdk}")
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

rm -rf "$root/build/repro"
mkdir -p "$copy/build"
# The unpacked releases, some hundred megabytes, beside the copy rather than in /tmp.
rmdir "$work"
work=$root/build/repro/unpacked
mkdir -p "$work"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f || -L $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$copy" || exit 1
[[ -d build/tools ]] && ln -s "$(realpath build/tools)" "$copy/build/tools"

log=$root/build/repro/release.log
echo "reproducible: building the release again in $copy (log $log)"
if ! (cd "$copy" && umask 077 && TZ=ZEL-14 SOURCE_DATE_EPOCH=$epoch ZEL_SDK_DIR=$sdk scripts/release.sh) >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "FAIL: scripts/release.sh failed in a copy of the tree with nothing built (see $log)"
  exit 1
fi

# Both releases, unpacked: what differs, and what names this machine.
for side in tree copy; do
  dir=$release
  [[ $side == copy ]] && dir=$copy/build/release
  mkdir -p "$work/$side"
  for zip in "$dir"/*.zip; do
    unzip -q -o "$zip" -d "$work/$side" || failure "cannot unpack $zip"
  done
done
if ! cmp -s "$release/SHA256SUMS" "$copy/build/release/SHA256SUMS"; then
  failure "the release built in $copy differs from build/release:
$(diff "$release/SHA256SUMS" "$copy/build/release/SHA256SUMS")
files that differ:
$(diff -rq "$work/tree" "$work/copy" | sed "s|$work/||g")"
fi

paths=("$root" "$copy" "$sdk")
[[ $(dirname "$root") != / ]] && paths+=("$(dirname "$root")")
[[ -d build/tools ]] && paths+=("$(realpath build/tools)")
[[ -n ${HOME:-} && $HOME != / ]] && paths+=("$HOME")
printf '%s\n' "${paths[@]}" | sort -u >"$work/paths"
mapfile -t holding < <(grep -rlaF -f "$work/paths" "$work/tree" "$work/copy" | sed "s|$work/||")
if ((${#holding[@]})); then
  for f in "${holding[@]}"; do
    failure "$f holds $(grep -aoF -f "$work/paths" "$work/$f" | sort -u | paste -sd' ')"
  done
fi

if ((fail == 0)); then
  echo "reproducible: $(wc -l <"$release/SHA256SUMS") archives the same from $copy ($(find "$work/tree" -type f | wc -l) files), none holds $(paste -sd, "$work/paths" | sed 's/,/, /g')"
  rm -rf "$root/build/repro"
fi
exit $fail
