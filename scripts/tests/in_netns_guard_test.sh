#!/usr/bin/env bash
# scripts/in-netns.sh where no network namespace can be made (an unshare that
# is refused, as without the rights to it): it must stop with an error and
# never run the command in the machine's own namespace.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/unshare" <<'FAKE'
#!/bin/sh
echo "unshare: unshare failed: Operation not permitted" >&2
exit 1
FAKE
chmod +x "$work/bin/unshare"

PATH="$work/bin:$PATH" "$here/in-netns.sh" touch "$work/ran" >"$work/out" 2>&1
rc=$?
fail=0
if ((rc == 0)); then
  echo "FAIL: in-netns.sh exited 0 without a namespace"
  fail=1
fi
if [[ -e $work/ran ]]; then
  echo "FAIL: the command ran in the machine's own namespace"
  fail=1
fi
if ! grep -q "cannot create a private network namespace" "$work/out"; then
  echo "FAIL: no error message; it printed:"
  cat "$work/out"
  fail=1
fi

# The same script with namespaces available runs the command, in a namespace
# other than this one.
outer=$(readlink /proc/self/ns/net)
inner=$("$here/in-netns.sh" readlink /proc/self/ns/net 2>&1)
if [[ -z $inner || $inner == "$outer" ]]; then
  echo "FAIL: with unshare available the command ran in $inner, not in a namespace of its own"
  fail=1
fi
((fail == 0)) && echo "in-netns guard: stops without a namespace (exit $rc), runs inside one otherwise"
exit $fail
