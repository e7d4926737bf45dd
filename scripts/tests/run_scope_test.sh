#!/usr/bin/env bash
# scripts/lib/run-scope.sh: when a run ends (exit, error, TERM), the processes
# it started are gone, daemons among them, and so are the /tmp/zel-* folders it
# made; what was there before it, and processes of others, stay.
set -uo pipefail
lib="$(cd "$(dirname "$0")/.." && pwd)/lib/run-scope.sh"
# shellcheck source=SCRIPTDIR/../lib/shell-test.sh
source "$(dirname "$lib")/shell-test.sh"
outsider=""
trap '[[ -n $outsider ]] && kill "$outsider" 2>/dev/null; rm -rf "$work" "${before:-}"' EXIT
# Alive: there and not a zombie (which init reaps in its own time).
alive() {
  local state
  state=$(sed -E 's/^[0-9]+ \(.*\) (.).*/\1/' "/proc/$1/stat" 2>/dev/null)
  [[ -n $state && $state != Z ]]
}

# A folder that was there before the run, and a process that is not the run's.
# (The runs here look only at folders of this test: the tests beside it make
# their own.)
export RUN_SCOPE_TMP=/tmp/zel-scope-$$-
before=$(mktemp -d "${RUN_SCOPE_TMP}before-XXXXXX")
env -u ZEL_TEST_RUN sleep 300 &
outsider=$!

# A run that leaves a daemon (its parent gone, so reparented), a child that
# left its process group (setsid) and a temporary folder, then ends as HOW says.
run() {
  local how=$1
  rm -f "$work"/*.pid "$work/dir"
  bash -c '
    source "$1"
    run_scope_begin
    setsid bash -c "sleep 300 </dev/null >/dev/null 2>&1 & echo \$! >$2/daemon.pid" &
    setsid sleep 300 </dev/null >/dev/null 2>&1 &
    echo $! >"$2/child.pid"
    mktemp -d "${RUN_SCOPE_TMP}run-XXXXXX" >"$2/dir"
    while [[ ! -s $2/daemon.pid ]]; do sleep 0.05; done
    case $3 in
      exit) exit 3 ;;
      error) false; exit ;;
      term) sleep 300 & echo $! >"$2/waited.pid"; touch "$2/ready"; wait $! ;;
    esac' run-scope-test "$lib" "$work" "$how" >"$work/out" 2>&1 &
  local pid=$!
  if [[ $how == term ]]; then
    while [[ ! -e $work/ready ]]; do sleep 0.05; done
    rm -f "$work/ready"
    kill -TERM "$pid"
  fi
  wait "$pid"
}

for case in "exit 3" "error 1" "term 143"; do
  read -r how expected <<<"$case"
  run "$how"
  rc=$?
  ((rc == expected)) || failure "$how: exit $rc, expected $expected"
  names=(daemon child)
  [[ $how == term ]] && names+=(waited)
  for name in "${names[@]}"; do
    p=$(cat "$work/$name.pid" 2>/dev/null)
    if [[ -z $p ]]; then
      failure "$how: the run did not start its $name"
    elif alive "$p"; then
      failure "$how: the $name ($p) outlived the run"
      kill "$p"
    fi
  done
  dir=$(cat "$work/dir" 2>/dev/null)
  if [[ -z $dir ]]; then
    failure "$how: the run made no folder"
  elif [[ -e $dir ]]; then
    failure "$how: $dir outlived the run"
    rm -rf "$dir"
  fi
  grep -q "removing $dir" "$work/out" || failure "$how: the run did not say it removed $dir: $(cat "$work/out")"
done

[[ -d $before ]] || failure "the run removed $before, which was there before it"
alive "$outsider" || failure "the run ended a process that was not its own"

# As root, a run can have a /tmp of its own: what it leaves there is gone with it.
if [[ $(id -u) -eq 0 ]] && unshare -m --propagation private true 2>/dev/null; then
  mark=zel-scope-private-$$
  # (From /: a run whose tree lies under /tmp, as a clone there, keeps the
  # machine's /tmp.)
  (cd / && env -u ZEL_TEST_PRIVATE_TMP bash -c '
    source "$1"
    run_scope_private_tmp bash -c "touch /tmp/$2 && readlink /proc/self/ns/mnt"' \
    run-scope-test "$lib" "$mark") >"$work/ns" 2>&1
  [[ -s $work/ns && $(cat "$work/ns") != "$(readlink /proc/self/ns/mnt)" ]] ||
    failure "run_scope_private_tmp did not run the command in a mount namespace of its own: $(cat "$work/ns")"
  [[ ! -e /tmp/$mark ]] || { failure "a file of the private /tmp landed in this one"; rm -f "/tmp/$mark"; }
fi

((fail == 0)) && echo "run scope: daemons, children and folders end with the run (exit, error, TERM); others stay"
exit $fail
