#!/usr/bin/env bash
# scripts/run.sh in a tree of its own, with the installs, the build and the
# programs stood in for, on a machine whose system bus has no discovery
# service: once the build has spoken, the first line is the "Discovery: ..."
# line the README promises, whatever the program's own bus says as it starts
# (and fails to start) the service; then the program runs.
set -euo pipefail
source_dir=$1
room=$(mktemp -d)
trap 'rm -rf "$room"' EXIT
tree=$room/tree
mkdir -p "$tree/scripts" "$tree/build/release/app/program" "$tree/build/release/service/program" "$room/bin"
cp "$source_dir/scripts/run.sh" "$tree/scripts/"
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$1"
  chmod +x "$1"
}
stand_in "$tree/scripts/install-deps.sh" ':'
# The build's output is cmake's; each call says one line of it.
stand_in "$room/bin/cmake" 'echo "cmake $*"'
# A service that ends at once, so that the bus has something to report.
stand_in "$tree/build/release/service/program/quarn-discovery" 'exit 1'
stand_in "$tree/build/release/app/program/kvrmanager" 'echo "the program ran"'

output=$(cd "$tree" && env -u DBUS_SESSION_BUS_ADDRESS PATH="$room/bin:$PATH" \
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$room/no-system-bus" bash scripts/run.sh 2>&1)
after_build=$(printf '%s\n' "$output" | grep -v '^cmake ')
first=$(printf '%s\n' "$after_build" | head -n 1)
failed=0
case "$first" in
  "Discovery: none on the system bus;"*) ;;
  *) echo "the first line after the build is not the discovery line: $first"; failed=1 ;;
esac
if ! printf '%s\n' "$after_build" | grep -qx 'Discovery: the built service did not start; the program goes on without it'; then
  echo "the service that did not start is not said"; failed=1
fi
if [ "$(printf '%s\n' "$after_build" | tail -n 1)" != "the program ran" ]; then
  echo "the program did not run last"; failed=1
fi
if [ "$failed" -ne 0 ]; then
  printf 'run.sh said:\n%s\n' "$output"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
