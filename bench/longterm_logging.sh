#!/bin/bash
# CPU and resident memory of pneumalink-cli while it logs at 4 ms against the paced
# valve-emulator: one line every INTERVAL seconds (time, resident memory, share of one core
# since the last line), then the share over the whole run and the log's size per hour.
# Usage: bench/longterm_logging.sh BUILD_DIR SECONDS [INTERVAL]
set -euo pipefail
build=$(cd "${1:?usage: bench/longterm_logging.sh BUILD_DIR SECONDS [INTERVAL]}" && pwd)
seconds=${2:?usage: bench/longterm_logging.sh BUILD_DIR SECONDS [INTERVAL]}
interval=${3:-10}
cli=$build/src/cli/pneumalink-cli
emulator=$build/tools/valve-emulator/valve-emulator
work=$(mktemp -d)
trap 'kill $epid 2>/dev/null || true; rm -rf "$work"' EXIT
"$emulator" --pace > "$work/emulator.out" &
epid=$!
until [ -s "$work/emulator.out" ]; do sleep 0.05; done
port=$(head -1 "$work/emulator.out")
tick=$(getconf CLK_TCK)
cd "$work"
"$cli" --quiet --port "$port" log --rate 4ms --duration "${seconds}s" --out "$work/bench.pllog" > "$work/report.txt" &
pid=$!
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 2  # past the start-up and the first stream set-up
t0=$(date +%s.%N); c0=$(cpu); tp=$t0; cp=$c0
printf '%8s %10s %8s\n' "time/s" "RSS/kB" "core/%"
while kill -0 $pid 2>/dev/null; do
  sleep "$interval"
  kill -0 $pid 2>/dev/null || break
  t=$(date +%s.%N); c=$(cpu)
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  printf '%8.0f %10s %8.2f\n' "$(echo "$t - $t0" | bc)" "$rss" "$(echo "100 * ($c - $cp) / $tick / ($t - $tp)" | bc -l)"
  tp=$t; cp=$c
done
printf 'whole run: %.2f %% of one core\n' "$(echo "100 * ($cp - $c0) / $tick / ($tp - $t0)" | bc -l)"
wait $pid || echo "pneumalink-cli ended with $?"
cat "$work/report.txt"
bytes=$(stat -c %s "$work/bench.pllog")
printf 'log: %d bytes in %s s: %.2f MB per hour\n' "$bytes" "$seconds" "$(echo "$bytes * 3600 / $seconds / 1000000" | bc -l)"
