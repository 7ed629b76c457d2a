#!/usr/bin/env bash
# Installs what is missing, builds kvrmanager and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target kvrmanager
exec "$build/app/program/kvrmanager" "$@"
