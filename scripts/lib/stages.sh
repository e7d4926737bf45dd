# shellcheck shell=bash
# Sourced by scripts/test.sh: runs the stages of a test run one after another,
# announces each with one line and ends it with one line (result and time),
# and prints the summary at the end. A failing stage does not stop the run.
#
#   stage_plan NAME...            the stages, in order (numbers them [i/N])
#   stage_run NAME WHAT FUNCTION [ARG...]
#                                 runs FUNCTION LOG ARG...; it returns 0
#                                 (passed), 2 (skipped) or anything else
#                                 (failed), and says how in STAGE_NOTE ("42
#                                 tests", the failing tests, why it skipped)
#   stage_skip NAME WHY           a stage that does not apply here (no SDK)
#   stage_not_run NAME WHY        a stage left out because one it needs did not pass
#   stage_fail NAME WHY           a stage that cannot run where it must (CI)
#   stage_status NAME             passed, failed, skipped, not run or pending
#   stage_skip_result LINE RC     for a stage whose script writes one summary
#                                 LINE and exits RC: 2 when LINE says that it
#                                 skipped, 1 when it skipped and exited non-zero
#                                 (under CI=true a skip is a failure), 0 when
#                                 it did not skip; a skip sets STAGE_NOTE
#   stage_summary [LINE...]       the summary, with LINEs after the stages;
#                                 returns 1 when a stage failed
#
# Logs go to $STAGE_LOG_DIR/NAME.log (default build/logs).

STAGE_LOG_DIR=${STAGE_LOG_DIR:-build/logs}
stage_names=()
declare -A stage_result=() stage_note=() stage_seconds=()

stage_plan() {
  stage_names=("$@")
  local name
  for name in "$@"; do stage_result[$name]=pending; done
}

stage_status() { echo "${stage_result[$1]:-pending}"; }

stage_skip_result() {
  [[ $1 == skipped* ]] || return 0
  STAGE_NOTE=$1
  (($2 == 0)) && return 2
  STAGE_NOTE+=", which CI does not allow"
  return 1
}

# "[3/9] asan" for a planned stage.
stage_label() {
  local i
  for i in "${!stage_names[@]}"; do
    [[ ${stage_names[i]} == "$1" ]] && { echo "[$((i + 1))/${#stage_names[@]}] $1"; return; }
  done
  echo "[?] $1"
}

stage_duration() {  # seconds -> 5m07s, 42s
  local s=$1
  ((s >= 60)) && printf '%dm%02ds' $((s / 60)) $((s % 60)) || printf '%ds' "$s"
}

stage_run() {
  local name=$1 what=$2 fn=$3
  shift 3
  local log=$STAGE_LOG_DIR/$name.log label
  label=$(stage_label "$name")
  mkdir -p "$STAGE_LOG_DIR"
  : >"$log"
  echo "$label: $what (log $log)"
  STAGE_NOTE=""
  local start=$SECONDS rc=0
  "$fn" "$log" "$@" || rc=$?
  local took=$((SECONDS - start))
  stage_seconds[$name]=$took
  stage_note[$name]=$STAGE_NOTE
  case $rc in
    0) stage_result[$name]=passed ;;
    2) stage_result[$name]=skipped ;;
    *) stage_result[$name]=failed ;;
  esac
  echo "$label: ${stage_result[$name]^^}${STAGE_NOTE:+, $STAGE_NOTE} ($(stage_duration "$took"))"
}

# A stage that ends before it starts: one line.
stage_mark() {
  local name=$1 state=$2 why=$3
  stage_result[$name]=$state
  stage_note[$name]=$why
  echo "$(stage_label "$name"): ${state^^}, $why"
}
stage_skip() { stage_mark "$1" skipped "$2"; }
stage_not_run() { stage_mark "$1" "not run" "$2"; }
stage_fail() { stage_mark "$1" failed "$2"; }

stage_summary() {
  local name failed=0 counts=() state
  declare -A tally=()
  echo
  echo "=== summary"
  for name in "${stage_names[@]}"; do
    state=${stage_result[$name]}
    tally[$state]=$((${tally[$state]:-0} + 1))
    local line
    line=$(printf '%-16s %-8s' "$name" "$state")
    local took=""
    [[ -n ${stage_seconds[$name]:-} ]] && took=$(stage_duration "${stage_seconds[$name]}")
    line+=" $(printf '%7s' "$took")"
    [[ -n ${stage_note[$name]:-} ]] && line+="  ${stage_note[$name]}"
    echo "$line"
    [[ $state == failed ]] && failed=1
  done
  (($#)) && printf '%s\n' "$@"
  for state in passed failed skipped "not run" pending; do
    [[ -n ${tally[$state]:-} ]] && counts+=("${tally[$state]} $state")
  done
  local joined
  joined=$(printf '%s, ' "${counts[@]}")
  echo "${#stage_names[@]} stages: ${joined%, }"
  return $failed
}
