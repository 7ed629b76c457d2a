#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer (ASan and UBSan) in
# build/fuzz and runs each over its corpus for the given seconds (default 60;
# 0 only replays the corpus); readers named after the seconds run alone:
#   scripts/fuzz.sh 60 config_tree telemetry_table
# New inputs the fuzzer finds go to build/fuzz/corpus/<reader>/, crashers to
# build/fuzz/findings/<reader>/; the saved seeds in fuzz/corpus/ stay as they are.
# KVR_JOBS limits the build's parallel jobs; KVR_DEPS_INSTALLED=1 skips the
# check of what the build needs (scripts/test.sh has made it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
only=("$@")
[ "${KVR_DEPS_INSTALLED:-0}" = 1 ] || bash scripts/install-deps.sh fuzz

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKVR_FUZZ=ON -DKVR_SANITIZE=OFF \
  -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "${KVR_JOBS:-$(nproc)}" --target kvr_fuzz_targets

if [ "$seconds" -gt 0 ]; then
  limit=(-max_total_time="$seconds")
else
  limit=(-runs=0)
fi
status=0
for source in fuzz/fuzz_*.cpp; do
  reader="$(basename "$source" .cpp)"
  reader="${reader#fuzz_}"
  if [ "${#only[@]}" -gt 0 ] && [[ ! " ${only[*]} " =~ " $reader " ]]; then
    continue
  fi
  work="$build/corpus/$reader"
  findings="$build/findings/$reader"
  mkdir -p "$work" "$findings"
  echo "== $reader: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/fuzz_$reader" "${limit[@]}" -print_final_stats=1 \
      -artifact_prefix="$findings/" -rss_limit_mb=2048 -timeout=10 \
      "$work" "fuzz/corpus/$reader"; then
    echo "!! $reader: finding in $findings"
    status=1
  fi
done
exit $status
