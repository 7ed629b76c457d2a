#!/usr/bin/env bash
# Builds the benchmarks optimised, without sanitizers, and runs each one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"
for b in "$build"/benchmarks/bench_*; do
  [ -x "$b" ] && "$b"
done
