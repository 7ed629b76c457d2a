#!/usr/bin/env bash
# scripts/run.sh in a tree of its own, with the installs, the build and the
# programs stood in for, on a machine whose system bus has no discovery
# service: once the build has spoken, the first line is the "Discovery: ..."
# line the README promises, whatever the program's own bus says as it starts
# (and fails to start) the service; then the program runs. With a discovery
# service already on the session bus (the static peer, PEER), the program
# runs on that bus.
#   run_script_first_line.sh SOURCE_DIR [PEER]
set -euo pipefail
source_dir=$1
peer=${2:-}
room=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$room"
}
trap finish EXIT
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
stand_in "$tree/build/release/app/program/kvrmanager" 'echo "the program ran on ${DBUS_SESSION_BUS_ADDRESS:-no session bus}"'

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
case "$(printf '%s\n' "$after_build" | tail -n 1)" in
  "the program ran on unix:path=/"*) ;;
  *) echo "the program did not run last, on a bus of its own"; failed=1 ;;
esac
if [ -n "$peer" ]; then
  exec 4< <(dbus-daemon --session --nofork --print-address=1 --address="unix:dir=$room")
  pids+=("$!")
  read -r -t 10 address <&4 || address=""
  : >"$room/records"
  exec 5< <(DBUS_SESSION_BUS_ADDRESS="$address" "$peer" "$room/records")
  pids+=("$!")
  read -r -t 10 ready <&5 || ready=""
  if [ "$ready" != ready ]; then
    echo "the static peer did not come up"; failed=1
  else
    on_session=$(cd "$tree" && env PATH="$room/bin:$PATH" DBUS_SESSION_BUS_ADDRESS="$address" \
      DBUS_SYSTEM_BUS_ADDRESS="unix:path=$room/no-system-bus" bash scripts/run.sh 2>&1 | grep -v '^cmake ')
    if [ "$(printf '%s\n' "$on_session" | head -n 1)" != \
         "Discovery: none on the system bus; the one on the session bus ($address)" ] ||
       [ "$(printf '%s\n' "$on_session" | tail -n 1)" != "the program ran on $address" ]; then
      printf 'with a service on the session bus, run.sh said:\n%s\n' "$on_session"; failed=1
    fi
  fi
fi
if [ "$failed" -ne 0 ]; then
  printf 'run.sh said:\n%s\n' "$output"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
