#!/usr/bin/env bash
# Installs what is missing, builds kvrmanager and the discovery service and
# starts the program. When no discovery service answers on the system bus
# or already on the session bus, the built service serves the program in
# session mode on a bus of the program's own, which starts it when the
# program asks and ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target kvrmanager quarn-discovery
# The machine's settings are those the program is installed with (the comms
# device type lists), unless KVR_MACHINE_HIVE names others.
export KVR_MACHINE_HIVE="${KVR_MACHINE_HIVE:-$PWD/$build/app/program/machine-settings.db}"
program="$build/app/program/kvrmanager"

name=org.quarn.Discovery2
system_has_service() {
  local bus=(--system --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus)
  dbus-send "${bus[@]}" org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q true ||
    dbus-send "${bus[@]}" org.freedesktop.DBus.ListActivatableNames 2>/dev/null | grep -qw "$name"
}
session_has_service() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q true
}
if system_has_service; then
  echo "Discovery: the service on the system bus"
  exec "$program" "$@"
fi
# One that already serves the session (the static discovery peer, or a
# service started by hand) is the one the program is to find.
if session_has_service; then
  echo "Discovery: none on the system bus; the one on the session bus ($DBUS_SESSION_BUS_ADDRESS)"
  exec "$program" "$@"
fi

# A session-mode service ends a few seconds after its last client goes, so
# the bus starts it again on a later ask. The bus is one of our own, whether
# or not the desktop has a session bus.
room="$(mktemp -d "${TMPDIR:-/tmp}/kvr-discovery.XXXXXX")"
mkdir "$room/services"
cat >"$room/services/$name.service" <<END
[D-BUS Service]
Name=$name
Exec=$PWD/$build/service/program/quarn-discovery --session
END
cat >"$room/bus.conf" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$room</listen>
  <servicedir>$room/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
END
bus_pid=""
finish() {
  if [ -n "$bus_pid" ]; then
    # The service the bus started ends first, then the bus.
    service_pid=$(dbus-send --bus="${DBUS_SESSION_BUS_ADDRESS:-}" --print-reply=literal --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
      awk '{print $2}' || true)
    if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; fi
    kill "$bus_pid" 2>/dev/null || true
  fi
  rm -rf "$room"
}
trap finish EXIT
# The bus's own notes (activations, limits) go to the system log: the
# terminal's first line after the build is the discovery line.
exec 3< <(dbus-daemon --config-file="$room/bus.conf" --print-address=1 --print-pid=1 --nofork --syslog-only)
read -r address <&3
read -r bus_pid <&3
export DBUS_SESSION_BUS_ADDRESS="$address"
echo "Discovery: none on the system bus; the built service in session mode, on a bus of the program's own ($address)"
# Started now, it has listed the network by the time the program first asks
# (an unattended send right after start-up finds the logger); the program,
# its client from start-up on, keeps it running.
dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.StartServiceByName "string:$name" uint32:0 >/dev/null 2>&1 ||
  echo "Discovery: the built service did not start; the program goes on without it"
status=0
"$program" "$@" || status=$?
exit "$status"
