#!/usr/bin/env bash
# Builds the benchmarks optimised, without sanitizers, and runs each one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"
# The paddocks of simulated loggers go last: their hundreds of processes load
# the machine while they come up, and the load average lingers after them.
# First 200 loggers, one a host; then 1,000 on 40 hosts (test benches
# simulating 25 each).
paddock="$build/benchmarks/bench_discovery_paddock"
for b in "$build"/benchmarks/bench_*; do
  [ "$b" = "$paddock" ] && continue
  [ -x "$b" ] && "$b"
done
# Each bounded in time: their janitors sweep up their namespaces however
# they end, killed included.
if [ -x "$paddock" ]; then
  timeout -k 30 1500 "$paddock"
  timeout -k 30 1500 "$paddock" --loggers 1000 --loggers-per-host 25
fi
