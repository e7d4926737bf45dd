#!/usr/bin/env bash
# Runs one Windows program under Wine; the cross toolchains use it as the
# emulator through which ctest starts every test program.
#
#   wine-run.sh [--dll-path DIR]... [--timeout SECONDS] LOADER [PROGRAM [ARGS...]]
#
# DIR: folders of DLLs the program may load (the MinGW runtime of the test
# programs); LOADER: wine64 for x64 programs, the 32-bit wine for x86 ones.
# SECONDS: the program is stopped after that long, and what it printed up to
# then is shown with a line that says so (ctest's own timeout would kill this
# script and lose it); give less than the test's ctest timeout.
# Without PROGRAM it only readies the prefix and its server for this namespace
# (a first start in a fresh prefix takes seconds).
#
# Wine's server, not the program, opens the sockets, so they live in the network
# namespace where that server was started. A server left from a run in another
# namespace (the machine's own, say) would put this run's port 6454 there. So a
# run first looks for the prefix's server; if it runs in another namespace the
# run waits for it to end, and then starts one of its own.
#
# WINEPREFIX, when set, is used as it is; otherwise the prefix is
# $ZEL_WINE_ROOT/prefix (the presets point ZEL_WINE_ROOT into the build folder),
# or one under ${TMPDIR:-/tmp}. WINEDEBUG defaults to -all.
set -euo pipefail

dll_paths=()
timeout_s=""
while [[ $# -gt 1 && ($1 == --dll-path || $1 == --timeout) ]]; do
  case $1 in
    --dll-path) dll_paths+=("$2") ;;
    --timeout) timeout_s=$2 ;;
  esac
  shift 2
done
if [[ $# -lt 1 ]]; then
  echo "usage: wine-run.sh [--dll-path DIR]... [--timeout SECONDS] LOADER [PROGRAM [ARGS...]]" >&2
  exit 2
fi
loader=$1
shift

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko prompts in a fresh prefix: the tests need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ -z ${WINEPREFIX:-} ]]; then
  root=${ZEL_WINE_ROOT:-${TMPDIR:-/tmp}/zel-wine-$(id -u)}
  export WINEPREFIX="$root/prefix"
fi
server=$(dirname "$loader")/wineserver
[[ -x $server ]] || server=wineserver

mkdir -p "$WINEPREFIX"
prefix_dir=$(cd "$WINEPREFIX" && pwd -P)
netns=$(readlink /proc/self/ns/net)

# The prefix's server works in a folder named after the prefix's device and
# inode (in the prefix itself while it starts).
server_dir=$(stat -c '%d %i' "$prefix_dir" | { read -r dev ino; printf 'server-%x-%x' "$dev" "$ino"; })
# (Builtins only until a wineserver turns up: this runs under the lock, once
# per test program.)
server_pids() {
  local p comm cwd
  for p in /proc/[0-9]*; do
    { read -r comm <"$p/comm"; } 2>/dev/null || continue
    [[ $comm == wineserver* ]] || continue
    cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
    [[ $cwd == "$prefix_dir" || $cwd == */"$server_dir" ]] && echo "${p#/proc/}"
  done
  return 0
}

{
  flock 9
  ours=0
  for pid in $(server_pids); do
    if [[ $(readlink "/proc/$pid/ns/net" 2>/dev/null) == "$netns" ]]; then
      ours=1
    else
      "$server" -w
    fi
  done
  if [[ $ours == 0 ]]; then
    # Start this namespace's server, and the Wine services, before any program
    # of ours needs them (creating the prefix on first use), while other runs
    # wait on the lock. It stays a while after the last program: each test
    # program then starts in a fraction of a second, and ctest does not wait on
    # services that a test program started and that hold its output open.
    # (Neither may inherit the lock.)
    "$server" "-p${ZEL_WINE_PERSIST:-30}" </dev/null >/dev/null 2>&1 9>&- || true
    "$loader" wineboot.exe --init </dev/null >/dev/null 2>&1 9>&- || true
  fi
} 9>"$WINEPREFIX.lock"
[[ $# -eq 0 ]] && exit 0

path=""
for d in "${dll_paths[@]}"; do
  path+="${path:+;}$d"
done
export WINEPATH="${path}${WINEPATH:+;$WINEPATH}"

# Wine may start helper processes from a test program (services, on demand);
# they inherit its output and live on with the server, and ctest would wait for
# them to let go of it. So the program writes to files, shown when it ends.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
limit=()
[[ -n $timeout_s ]] && limit=(timeout --kill-after=10 "$timeout_s")
rc=0
"${limit[@]}" "$loader" "$@" </dev/null >"$out" 2>"$err" || rc=$?
cat "$out"
cat "$err" >&2
if [[ -n $timeout_s ]] && ((rc == 124 || rc == 137)); then
  echo "wine-run: $1 did not finish within $timeout_s s and was stopped" >&2
fi
exit "$rc"
