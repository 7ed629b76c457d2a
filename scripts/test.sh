#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: with the
# sanitizers, and optimised without them as the program ships, where other
# faults show. A third pass builds and runs the discovery service's tests,
# which are threads all through, the discovery client's and the
# oscilloscope's and the live session's (their read threads), and the
# logging tests (overlapped transfers, decode-ahead, the retrieval's
# conversion), with ThreadSanitizer. The fuzz targets are built with clang
# and replay their corpora (scripts/fuzz.sh 0). The optimised build also makes the
# Debian packages and checks them, and as root installs them on fresh
# Debian 12 roots, one of them booted under systemd (scripts/package-test.sh).
# Every pass always runs; the script fails when any does.
set -uo pipefail
cd "$(dirname "$0")/.."
# The fuzz pass's clang too.
bash scripts/install-deps.sh fuzz || exit 1

failed=0
passes=()

# run_pass NAME BUILD-FOLDER TARGET LABEL CMAKE-OPTIONS...
# An empty TARGET builds everything (several are separated by blanks); an
# empty LABEL runs every test (else a ctest label expression).
run_pass() {
  local name=$1 build=$2 target=$3 label=$4
  shift 4
  echo "=== $name: build in $build"
  mkdir -p "$build"
  local log="$build/ctest-summary.log"
  local targets=() labels=()
  # shellcheck disable=SC2206 # TARGET may name several, separated by blanks
  [ -n "$target" ] && targets=(--target $target)
  [ -n "$label" ] && labels=(-L "$label")
  if cmake -S . -B "$build" -G Ninja -DKVR_BUILD_TESTS=ON "$@" &&
     cmake --build "$build" -j "$(nproc)" "${targets[@]}"; then
    echo "=== $name: tests"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "${labels[@]}" | tee "$build/ctest.log"
    local status=${PIPESTATUS[0]}
    # ctest's closing summary: from the pass count to the end.
    sed -n '/tests passed, /,$p' "$build/ctest.log" > "$log"
    [ -s "$log" ] || tail -n 20 "$build/ctest.log" > "$log"
    [ "$status" -eq 0 ] || failed=1
  else
    echo "the build failed" > "$log"
    failed=1
  fi
  passes+=("$name|$log")
}

# What was built only takes room that the next pass may need on a small
# disk; the logs stay, and ccache rebuilds the rest quickly.
clean_build() {
  [ "${KVR_KEEP_BUILDS:-0}" = 1 ] ||
    find "$1" -type f \( -name '*.o' -o -name '*.a' -o -perm -u+x \) -delete
}

# package_pass BUILD-FOLDER: the Debian packages of an optimised build, which
# has the hardening flags a release build has and installs to /usr as they
# do, with lintian and hardening-check (scripts/package.sh).
package_pass() {
  local build=$1 log=$1/package-summary.log
  echo "=== Debian packages: from $build"
  KVR_DEPS_INSTALLED=1 bash scripts/package.sh --from "$build" 2>&1 | tee "$build/package.log"
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then
    echo "built; lintian and hardening-check passed" >"$log"
  else
    { echo "failed:"; tail -n 30 "$build/package.log"; } >"$log"
    failed=1
  fi
  passes+=("Debian packages|$log")
}

# package_test_pass BUILD-FOLDER: those packages installed on fresh Debian 12
# roots, without systemd and booted under it (scripts/package-test.sh), where
# this runs as root and the packages were built.
package_test_pass() {
  local build=$1 log=$1/package-test-summary.log
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: it makes and boots Debian roots, which needs root" >"$log"
  elif ! grep -q '^built' "$build/package-summary.log" 2>/dev/null; then
    echo "skipped: the packages were not built" >"$log"
  else
    echo "=== Debian packages on fresh roots: from $build"
    KVR_DEPS_INSTALLED=1 KVR_PACKAGES_BUILT=1 bash scripts/package-test.sh --from "$build" 2>&1 |
      tee "$build/package-test.log"
    local status=${PIPESTATUS[0]}
    { grep -E '^(FAIL|SKIP): ' "$build/package-test.log"; tail -n 1 "$build/package-test.log"; } >"$log"
    [ "$status" -eq 0 ] || failed=1
  fi
  passes+=("Debian packages on fresh roots|$log")
}

# Line tables are all a sanitizer's report or a failing test's backtrace
# needs; full debug information would triple what the builds write to disk,
# and packed relocations shrink the sanitizers' tables by a third.
link=-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,pack-relative-relocs
run_pass "sanitized (Debug, address and undefined-behaviour sanitizers)" build/test "" "" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$link" -DKVR_SANITIZE=ON
clean_build build/test
run_pass "optimised (RelWithDebInfo, no sanitizers)" build/optimised "" "" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$link" \
  -DKVR_SANITIZE=OFF -DKVR_BUILD_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX=/usr
package_pass build/optimised
package_test_pass build/optimised
clean_build build/optimised
run_pass "thread-sanitized (Debug, ThreadSanitizer, the discovery service's and client's, the oscilloscope's, the live session's and the logging tests)" build/tsan \
  "qrn_service_tests test_discovery test_online_simulate_scope test_online test_logging" "service|discovery|scope|live|logging" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$link" -DKVR_SANITIZE=OFF -DKVR_SANITIZE_THREAD=ON \
  -DKVR_BUILD_BENCHMARKS=OFF
clean_build build/tsan

# fuzz_pass: every fuzz target built with clang as scripts/fuzz.sh builds
# them (clang refuses some code g++ takes), each replaying its saved corpus.
fuzz_pass() {
  local log=build/fuzz/fuzz-summary.log
  echo "=== fuzz targets (clang, libFuzzer): build in build/fuzz"
  mkdir -p build/fuzz
  KVR_DEPS_INSTALLED=1 bash scripts/fuzz.sh 0 2>&1 | tee build/fuzz/fuzz.log
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then
    echo "built; every corpus replayed" >"$log"
  else
    { echo "failed:"; grep -E '(error:|^!! |FAILED)' build/fuzz/fuzz.log | head -n 30; tail -n 5 build/fuzz/fuzz.log; } >"$log"
    failed=1
  fi
  passes+=("fuzz targets|$log")
}
fuzz_pass
clean_build build/fuzz

# The discovery service's unit as systemd rates it (the tests check it too).
unit_dir=$(mktemp -d)
sed -e 's#@QRN_EXEC@#/usr/libexec/quarn-discovery#' -e 's#@QRN_USER@#quarn-discovery#' \
  service/process/templates/quarn-discovery.service.in > "$unit_dir/quarn-discovery.service"
unit_rating=$(systemd-analyze security --offline=yes "$unit_dir/quarn-discovery.service" 2>&1 | tail -n 1)
rm -rf "$unit_dir"

for pass in "${passes[@]}"; do
  echo
  echo "=== Summary of the ${pass%%|*} pass"
  cat "${pass#*|}"
done
echo
echo "=== The discovery service's unit, systemd-analyze security --offline=yes (goal: 2.0 or lower)"
echo "$unit_rating"
exit "$failed"
