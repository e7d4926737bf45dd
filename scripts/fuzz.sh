#!/usr/bin/env bash
# Fuzzes parsePacket with libFuzzer (clang, ASan, UBSan).
#   scripts/fuzz.sh        runs until stopped (Ctrl-C)
#   scripts/fuzz.sh N      runs N seconds
# Builds the "fuzz" preset in build/fuzz, fuzzes a copy of the seed corpus in
# build/fuzz/corpus (it keeps growing from run to run), keeps crash inputs in
# build/fuzz/artifacts, writes a one-line summary to build/fuzz/fuzz-summary.txt
# and exits non-zero when the fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if [[ -n "$seconds" && ! "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds]" >&2
  exit 2
fi

build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target parse_packet_fuzzer

corpus=$build/corpus
artifacts=$build/artifacts
mkdir -p "$corpus" "$artifacts"
cp -f artnet/wire/fuzz/corpus/* "$corpus/"
summary=$build/fuzz-summary.txt
log=$build/fuzz.log

args=(-max_len=1024 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
      -dict=artnet/wire/fuzz/artnet.dict
      "-artifact_prefix=$artifacts/")
[[ -n "$seconds" ]] && args+=("-max_total_time=$seconds")

start=$(date +%s)
set +e
"$build/artnet/wire/parse_packet_fuzzer" "${args[@]}" "$corpus" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
set -e
elapsed=$(( $(date +%s) - start ))
runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
runs=${runs:-unknown}

# libFuzzer exits 72 when interrupted with Ctrl-C: a clean stop, not a finding.
if [[ $rc -eq 0 || $rc -eq 72 ]]; then
  echo "parsePacket: $runs runs in $elapsed s, no crash" | tee "$summary"
  exit 0
fi
crash=$(grep -Eo "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //')
echo "parsePacket: CRASH after $runs runs in $elapsed s (exit $rc), input ${crash:-not saved}" \
  | tee "$summary"
exit 1
