#!/usr/bin/env bash
# Builds the simulated logger (and the static discovery peer, for machines
# without avahi-daemon) and starts the logger with the arguments given, such as
#   scripts/simlogger.sh --serve --serial 4321 --logged-sectors 2
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=OFF >&2
cmake --build "$build" -j "$(nproc)" --target kvr_simlogger_try kvr_static_discovery_peer >&2
exec "$build/tests/simlogger/kvr_simlogger_try" "$@"
