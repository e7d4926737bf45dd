#!/usr/bin/env bash
# Applies the tree's style (.clang-format; externals/set-matrix keeps its own
# two-space indents, see the .clang-format there)
# to every C and C++ source that git tracks.
#
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files whose layout
#                               differs and exit 1 if there are any
#
# CLANG_FORMAT picks the program (default: clang-format-14, which scripts/setup.sh
# installs, else clang-format). Other versions lay some lines out differently, so
# a check with one of them says which it used.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

tool=${CLANG_FORMAT:-}
if [[ -z $tool ]]; then
  tool=$(command -v clang-format-14 || command -v clang-format || true)
fi
if [[ -z $tool ]]; then
  echo "format.sh: no clang-format (Debian package clang-format)" >&2
  exit 2
fi

version=$("$tool" --version | grep -o 'version [0-9]*' | grep -o '[0-9]*' || true)
if ((check == 1)) && [[ $version != 14 ]]; then
  echo "format.sh: checking with $tool (version ${version:-unknown}); the tree's style is that of clang-format 14" >&2
fi

mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cpp')
if ((check == 0)); then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$tool" -i --style=file
  exit 0
fi

differ=0
for f in "${files[@]}"; do
  if ! "$tool" --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    differ=$((differ + 1))
  fi
done
if ((differ > 0)); then
  echo "format.sh: $differ of ${#files[@]} files differ from the tree's style" >&2
  exit 1
fi
echo "format.sh: all ${#files[@]} files follow the tree's style"
