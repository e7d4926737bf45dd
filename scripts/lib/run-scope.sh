# shellcheck shell=bash
# Sourced by scripts/test.sh: whatever a run starts ends with it, and the
# temporary folders it makes go with it, however the run ends (a trap on EXIT,
# INT and TERM).
#
#   run_scope_private_tmp "$0" "$@"
#       As root, re-runs the calling script in a mount namespace of its own with
#       a fresh tmpfs on /tmp: what the tests leave in /tmp (olad's folders
#       /tmp/zel-ola-*, Wine's server folders, mktemp files) vanishes with the
#       run, and never mixes with another run's. Returns when that cannot be
#       done (not root, no mount namespaces), is already done, or would hide
#       the tree itself (a clone under /tmp).
#   run_scope_begin
#       Exports ZEL_TEST_RUN with an id of this run: every process the run
#       starts inherits it, daemons that leave their parent (olad) and servers
#       (wineserver) too, and keeps it under another user (setpriv). Notes the
#       /tmp/zel-* folders there are and sets the trap. RUN_SCOPE_TMP, when
#       set, takes the place of the prefix /tmp/zel- (for the tests of this
#       file, which run beside others).
#   run_scope_end
#       What the trap runs: ends every process that carries the id (TERM, then
#       KILL after a grace period), then removes the /tmp/zel-* folders that
#       appeared during the run; on a /tmp this run does not own, only those
#       that no other process is using.
#   run_scope_at_end+=(COMMAND)
#       What else to remove once the processes are gone (run after them, so
#       that nothing writes there any more).

run_scope_private_tmp() {
  [[ -n ${ZEL_TEST_PRIVATE_TMP:-} || $(id -u) -ne 0 ]] && return 0
  local here
  here=$(cd "$(dirname "$1")" && pwd -P)
  [[ $here == /tmp/* || $(pwd -P) == /tmp || $(pwd -P) == /tmp/* ]] && return 0
  unshare -m --propagation private true 2>/dev/null || return 0
  # The pid stays through both execs: it names the run that owns the tmpfs.
  export ZEL_TEST_PRIVATE_TMP=$$
  exec unshare -m --propagation private bash -c \
    'mount -t tmpfs -o mode=1777 zel-test-tmp /tmp && exec "$@"' run-scope "$@"
}

run_scope_at_end=()

run_scope_begin() {
  RUN_SCOPE_ID="$$-$(date +%s%N)"
  # A run inside a run (the tests of this file) adds its id: the outer run
  # still ends what the inner one leaves.
  export ZEL_TEST_RUN="${ZEL_TEST_RUN:+$ZEL_TEST_RUN }$RUN_SCOPE_ID"
  shopt -s nullglob
  run_scope_tmp=${RUN_SCOPE_TMP:-/tmp/zel-}
  run_scope_tmp_before=("$run_scope_tmp"*)
  shopt -u nullglob
  trap 'run_scope_end' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# The processes other than this shell whose environment holds this run's id.
# Builtins only: a subshell of this shell would carry the id too.
run_scope_pids() {
  local p entry word
  local -a env
  run_scope_found=()
  for p in /proc/[0-9]*; do
    [[ ${p#/proc/} == "$$" ]] && continue
    { mapfile -d '' -t env <"$p/environ"; } 2>/dev/null || continue
    for entry in "${env[@]}"; do
      [[ $entry == ZEL_TEST_RUN=* ]] || continue
      for word in ${entry#ZEL_TEST_RUN=}; do
        [[ $word == "$RUN_SCOPE_ID" ]] && { run_scope_found+=("${p#/proc/}"); break 2; }
      done
      break
    done
  done
}

run_scope_kill() {
  local round
  for round in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30; do
    run_scope_pids
    ((${#run_scope_found[@]})) || return 0
    if ((round == 1)); then
      echo "run-scope: ending ${#run_scope_found[@]} process(es) left by the run:" >&2
      local p
      for p in "${run_scope_found[@]}"; do
        echo "  $p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | cut -c1-100)" >&2
      done
    fi
    # TERM first, so that servers can let go of what they hold; KILL after
    # two seconds.
    if ((round <= 20)); then
      kill -TERM "${run_scope_found[@]}" 2>/dev/null
    else
      kill -KILL "${run_scope_found[@]}" 2>/dev/null
    fi
    sleep 0.1
  done
  run_scope_pids
  ((${#run_scope_found[@]} == 0)) || echo "run-scope: still alive: ${run_scope_found[*]}" >&2
}

# Whether any process has a file or its working folder under DIR.
run_scope_in_use() {
  find /proc/[0-9]*/cwd /proc/[0-9]*/fd -maxdepth 1 -lname "$1*" -print -quit 2>/dev/null | grep -q .
}

run_scope_end() {
  local rc=$?
  trap - EXIT INT TERM
  run_scope_kill
  local command
  for command in "${run_scope_at_end[@]}"; do $command; done
  local dir old new
  shopt -s nullglob
  for dir in "$run_scope_tmp"*; do
    new=1
    for old in "${run_scope_tmp_before[@]}"; do
      [[ $dir == "$old" ]] && { new=0; break; }
    done
    ((new)) || continue
    if [[ ${ZEL_TEST_PRIVATE_TMP:-} != "$$" ]] && run_scope_in_use "$dir"; then
      echo "run-scope: leaving $dir, in use outside this run" >&2
      continue
    fi
    echo "run-scope: removing $dir, left by the run" >&2
    rm -rf "$dir"
  done
  shopt -u nullglob
  exit "$rc"
}
