#!/usr/bin/env bash
# Fuzzes the packet decoders with libFuzzer (clang, ASan, UBSan): Art-Net's
# parsePacket and sACN's parseSacnPacket.
#   scripts/fuzz.sh                  each in turn until stopped (Ctrl-C ends one, then the next starts)
#   scripts/fuzz.sh N                N seconds in all, shared evenly; scripts/test.sh runs 60
#   scripts/fuzz.sh N artnet|sacn    only that one, for N seconds
# Builds the "fuzz" preset in build/fuzz and fuzzes a copy of each seed corpus
# (build/fuzz/corpus for Art-Net, build/fuzz/sacn-corpus for sACN; they keep
# growing from run to run), keeps crash inputs in build/fuzz/artifacts and
# build/fuzz/sacn-artifacts, writes a one-line summary of all runs to
# build/fuzz/fuzz-summary.txt and exits non-zero when a fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [seconds] [artnet|sacn]" >&2
  exit 2
}
seconds=${1:-}
[[ -z "$seconds" || "$seconds" =~ ^[0-9]+$ ]] || usage
targets=(artnet sacn)
if [[ $# -ge 2 ]]; then
  [[ $2 == artnet || $2 == sacn ]] || usage
  targets=("$2")
fi
[[ $# -le 2 ]] || usage

build=build/fuzz
cmake --preset fuzz >/dev/null
fuzzers=()
for t in "${targets[@]}"; do
  case $t in
    artnet) fuzzers+=(parse_packet_fuzzer) ;;
    sacn) fuzzers+=(parse_sacn_packet_fuzzer) ;;
  esac
done
cmake --build --preset fuzz -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target "${fuzzers[@]}"

# Each fuzzer's share of the time; at least one second each.
share=""
if [[ -n "$seconds" ]]; then
  share=$(( seconds / ${#targets[@]} ))
  (( share > 0 )) || share=1
fi

summary=$build/fuzz-summary.txt
lines=()
failed=0
for t in "${targets[@]}"; do
  case $t in
    artnet)
      name=parsePacket program=$build/artnet/wire/parse_packet_fuzzer seeds=artnet/wire/fuzz
      corpus=$build/corpus artifacts=$build/artifacts dict=artnet/wire/fuzz/artnet.dict max_len=1024
      log=$build/fuzz.log ;;
    sacn)
      # The largest E1.31 packet is a discovery page of 1144 bytes; a little
      # more lets lengths that run past the datagram be tried.
      name=parseSacnPacket program=$build/sacn/wire/parse_sacn_packet_fuzzer seeds=sacn/wire/fuzz
      corpus=$build/sacn-corpus artifacts=$build/sacn-artifacts dict=sacn/wire/fuzz/sacn.dict max_len=1472
      log=$build/sacn-fuzz.log ;;
  esac
  mkdir -p "$corpus" "$artifacts"
  cp -f "$seeds"/corpus/* "$corpus/"
  args=("-max_len=$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "-dict=$dict"
        "-artifact_prefix=$artifacts/")
  [[ -n "$share" ]] && args+=("-max_total_time=$share")

  start=$(date +%s)
  set +e
  "$program" "${args[@]}" "$corpus" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  elapsed=$(( $(date +%s) - start ))
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  runs=${runs:-unknown}
  # libFuzzer exits 72 when interrupted with Ctrl-C: a clean stop, not a finding.
  if [[ $rc -eq 0 || $rc -eq 72 ]]; then
    lines+=("$name: $runs runs in $elapsed s, no crash")
  else
    crash=$(grep -Eo "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //')
    lines+=("$name: CRASH after $runs runs in $elapsed s (exit $rc), input ${crash:-not saved}")
    failed=1
  fi
done

line=$(printf '%s; ' "${lines[@]}")
echo "${line%; }" | tee "$summary"
exit $failed
