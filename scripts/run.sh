#!/usr/bin/env bash
# Installs what is missing, builds kvrmanager and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target kvrmanager
# The machine's settings are those the program is installed with (the comms
# device type lists), unless KVR_MACHINE_HIVE names others.
export KVR_MACHINE_HIVE="${KVR_MACHINE_HIVE:-$PWD/$build/app/program/machine-settings.db}"
exec "$build/app/program/kvrmanager" "$@"
