#!/usr/bin/env bash
# The Debian packages (scripts/package.sh, with its lintian and
# hardening-check) installed as an administrator installs them, on fresh
# minimal Debian 12 roots made from the machine's Debian mirror:
#  - a root without systemd, inside namespaces of its own: apt-get installs
#    the packages with their dependencies; the program and the service run;
#    the root's own system bus starts the service, which owns its name there
#    as its user; the installed files are those of the install rules; a later
#    systemd-sysusers run adds no account; debian/tests' checks pass; the
#    purge leaves none of their files; then an upgrade from a package of the
#    earlier (CPack) shape, which made the account otherwise, leaves the
#    account a fresh install makes, and a second upgrade changes nothing;
#    one while the service's user runs a process goes through, and the next
#    gives that account too;
#  - a root with systemd and firewalld, booted in systemd-nspawn (private
#    network): the packages install with their dependencies not yet
#    installed, and a client's first call is answered within seconds
#    without anything reloading the bus; firewalld logged no error; the unit
#    owns its name as its user with no capability beyond the unit's, rates
#    at most 2.0 in systemd-analyze security, logs its start, is found by
#    pgrep, answers a ping to a peer in the container, restarts, stops within
#    2 s and comes back from kill -9; dpkg --verify is clean after
#    -UnregServer; the purge, with firewalld stopped and the services in an
#    administrator's zone, stops and removes it, and firewalld starts again
#    with that zone. Where nspawn cannot boot, a SKIP line says so.
# Both roots must give the service the same account. The packages the roots
# download are kept in build/package-test-cache for the next run.
#
#   scripts/package-test.sh                # the packages of a clean build
#   scripts/package-test.sh --from BUILD   # the packages of an optimised build
# KVR_PACKAGES_BUILT=1: build/packages already holds them, of BUILD.
# Runs as root (sudo otherwise); the roots are removed at the end. Ends with
# "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
if [ "$(id -u)" -ne 0 ]; then exec sudo -E bash "$0" "$@"; fi
started=$(date +%s)

from=""
case "${1:-}" in
  "") ;;
  --from) from=${2:?--from needs a build folder} ;;
  *) echo "usage: scripts/package-test.sh [--from BUILD]" >&2; exit 2 ;;
esac
# The roots are used in mount and process namespaces of their own, which a
# chroot made of a plain folder refuses (its root is no mount point).
if ! refused=$(unshare --mount --pid --fork --propagation private true 2>&1); then
  echo "SKIP: the package test: no private mount namespace here (${refused:-unshare failed})"
  echo "0 passed, 0 failed"
  exit 0
fi
if [ "${KVR_PACKAGES_BUILT:-0}" != 1 ]; then
  bash scripts/package.sh ${from:+--from "$from"} || { echo "0 passed, 1 failed"; exit 1; }
fi
# The build the packages were made of: the install rules' lists come from it.
build=${from:-$(ls -d build/deb/kvrmanager-*/obj-* 2>/dev/null | head -n 1)}
debs=()
for deb in build/packages/*.deb; do
  case "$deb" in *-dbgsym_*) ;; *) debs+=("$deb") ;; esac
done
if [ ! -f "$build/CMakeCache.txt" ] || [ ${#debs[@]} -ne 2 ]; then
  echo "No packages in build/packages of a build at ${build:-(none)}" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kvr-package-test.XXXXXX")
# apt's downloads, shared by the roots and kept between runs.
export archives=$PWD/build/package-test-cache/archives
mkdir -p "$archives/partial"
log=$work/check.log
# Removed only when nothing is mounted in it any more.
cleanup() {
  if grep -q " $work/" /proc/self/mounts; then echo "$work stays: something is mounted in it" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
say() { echo "$1" | tee -a "$log"; }
check() { local what=$1; shift; if "$@"; then say "PASS: $what"; else say "FAIL: $what"; fi; }

# The install rules' own list of files, per package, where the packages put
# them: bookworm's units in /lib/systemd/system; debhelper adds each
# package's copyright, changelog and lintian overrides.
for package in kvrmanager quarn-discovery; do
  DESTDIR=$work/rules/$package cmake --install "$build" --component "$package" --prefix /usr >/dev/null
  {
    (cd "$work/rules/$package" && find . ! -type d | sed 's|^\.||; s|^/usr/lib/systemd/system/|/lib/systemd/system/|')
    echo "/usr/share/doc/$package/copyright"
    echo "/usr/share/doc/$package/changelog.gz"
    [ -f "debian/$package.lintian-overrides" ] && echo "/usr/share/lintian/overrides/$package"
  } | LC_ALL=C sort >"$work/rules-$package.txt"
done

# The machine's Debian 12 sources: the stanzas and lines of its bookworm suites.
sources=$work/debian.sources
for file in /etc/apt/sources.list.d/*.sources; do
  [ -e "$file" ] && awk -v RS= -v ORS='\n\n' '/(^|\n)Suites:[^\n]*bookworm/' "$file"
done >"$sources"
if [ ! -s "$sources" ]; then
  sources=$work/debian.list
  grep -hE '^deb .* bookworm' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null >"$sources" ||
    echo "deb http://deb.debian.org/debian bookworm main" >"$sources"
fi
# A quarn-discovery of the earlier packaging's shape (CPack, 1.7.0): its
# postinst made the account through adduser, with the QCB group as the
# user's primary group, no home and adduser's comment.
fixture=$work/fixture
mkdir -p "$fixture/DEBIAN"
cat >"$fixture/DEBIAN/control" <<'END'
Package: quarn-discovery
Version: 1.7.0
Architecture: amd64
Maintainer: Quarn <packages@quarn.example>
Depends: adduser
Description: discovery service for Quarn loggers and CAN interfaces
 The earlier packaging's account, for the upgrade check.
END
cat >"$fixture/DEBIAN/postinst" <<'END'
#!/bin/sh
set -e
if [ "$1" = configure ]; then
  getent group quarn-qcb >/dev/null || addgroup --system --quiet quarn-qcb
  getent group quarn >/dev/null || addgroup --system --quiet quarn
  getent passwd quarn-discovery >/dev/null ||
    adduser --system --quiet --ingroup quarn-qcb --home /nonexistent --no-create-home \
      --shell /usr/sbin/nologin --gecos "Quarn Discovery Service" quarn-discovery
fi
exit 0
END
chmod 755 "$fixture/DEBIAN/postinst"
dpkg-deb --root-owner-group --build "$fixture" "$work/quarn-discovery-cpack_1.7.0_amd64.deb" >/dev/null

root=$work/root
echo "=== A fresh Debian 12 root in $root, from:"
cat "$sources"
# The package lists stay, for apt-get install in the root.
if ! mmdebstrap --quiet --variant=apt --skip=cleanup/apt/lists bookworm "$root" "$sources"; then
  echo "0 passed, 1 failed"
  exit 1
fi
# The second root, for systemd: the same fresh root.
sroot=$work/systemd-root
cp -a "$root" "$sroot"
# The first stays without systemd: what recommends it goes without it.
cat >"$root/etc/apt/preferences.d/no-systemd" <<'END'
Package: systemd systemd-sysv systemd-standalone-sysusers
Pin: release *
Pin-Priority: -1
END
for r in "$root" "$sroot"; do
  mkdir -p "$r/packages"
  cp "${debs[@]}" "$work"/rules-*.txt "$work/quarn-discovery-cpack_1.7.0_amd64.deb" "$r/packages/"
  cp -r debian/tests "$r/packages/tests"
  # Services the installs bring are not started in the roots.
  printf '#!/bin/sh\nexit 101\n' >"$r/usr/sbin/policy-rc.d"
  chmod 755 "$r/usr/sbin/policy-rc.d"
done

# Inside a root: a script of checks, each printing its result, in steps.
cat >"$work/check.sh" <<'END'
set -u
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
# The program's and the service's --version, where the program has it.
version_check() {
  local program=$1
  if ! grep -aq -- '--version' "$program"; then
    echo "SKIP: $program has no --version"
    return
  fi
  local text
  text=$(timeout 30 "$program" --version 2>&1) && echo "$text" | grep -q "$version" &&
    pass "$program --version: $text" || fail "$program --version: $text"
}
# The service's account by names: what id says without the numbers, and its
# comment, home and shell.
account() {
  id quarn-discovery 2>&1 | sed -E 's/[0-9]+\(([^)]*)\)/\1/g'
  getent passwd quarn-discovery | cut -d: -f1,5-7
}
# Waits up to $1 tenths of a second for the command after it.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  "$@"
}
ms() { echo $(($(date +%s%N) / 1000000)); }
# debian/tests' checks, as autopkgtest runs them on the installed packages.
debian_tests() {
  local test
  for test in $(sed -n 's/^Tests: //p' tests/control); do
    check "debian/tests/$test" sh "tests/$test"
  done
}
purge_check() {
  for package in kvrmanager quarn-discovery; do dpkg -L "$package" >"/tmp/files-$package.txt"; done
  check "apt-get purge kvrmanager quarn-discovery" apt-get purge -y -q kvrmanager quarn-discovery
  left=$(cat /tmp/files-*.txt | sort -u | while read -r path; do
    [ "$path" = /. ] && continue
    # A folder stays when another package has it too.
    if [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
    [ -e "$path" ] || [ -L "$path" ] && echo "$path"
  done)
  for path in /var/lib/quarn-discovery /var/lib/private/quarn-discovery; do
    [ -e "$path" ] && left="$left $path"
  done
  for package in kvrmanager quarn-discovery; do
    state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)
    case "$state" in "" | un*) ;; *) left="$left (dpkg: $package $state)" ;; esac
  done
  check "the purge leaves none of the packages' files${left:+ (left: $left)}" [ -z "$left" ]
}

cd /packages
case "$1" in
install)
# Here the account comes from adduser (no systemd).
check "apt-get install ./kvrmanager_*.deb ./quarn-discovery_*.deb" \
  apt-get install -y -q ./kvrmanager_*.deb ./quarn-discovery_*.deb
version=$(dpkg-query -W -f='${Version}' kvrmanager)

version_check /usr/bin/kvrmanager
home=$(mktemp -d)
HOME=$home timeout 60 kvrmanager /x; status=$?
check "kvrmanager /x on a fresh home ends with 0 (it ended with $status)" [ "$status" -eq 0 ]
version_check /usr/libexec/quarn-discovery

# The installed files against the install rules.
for package in kvrmanager quarn-discovery; do
  dpkg -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done | LC_ALL=C sort >"/tmp/installed-$package.txt"
  if diff "/packages/rules-$package.txt" "/tmp/installed-$package.txt" >"/tmp/diff-$package.txt"; then
    pass "dpkg -L $package is what the install rules install ($(wc -l <"/tmp/installed-$package.txt") files)"
  else
    fail "dpkg -L $package differs from the install rules (< rules, > installed):"
    cat "/tmp/diff-$package.txt"
  fi
done
without_sysusers() { ! command -v systemd-sysusers >/dev/null; }
check "the root has no systemd-sysusers: adduser made the account" without_sysusers
account >/packages/account.txt
echo "The service's account without systemd: $(tr '\n' ' ' </packages/account.txt)"
;;
service)
# The root's own system bus; it starts the service as its user when asked.
mkdir -p /run/dbus
dbus-uuidgen --ensure
bus_pid=$(dbus-daemon --system --fork --print-pid)
user=$(sed -n 's/^User=//p' /usr/share/dbus-1/system-services/org.quarn.Discovery2.service)
known_user() { id "$1" >/dev/null 2>&1; }
check "the install made the service's user $user: $(id "$user" 2>&1)" known_user "$user"
name=org.quarn.Discovery2
ask() { dbus-send --system --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus "$@"; }
# The reply comes once the service owns the name, or has failed to.
ask org.freedesktop.DBus.StartServiceByName "string:$name" uint32:0 || true
value() { local reply; reply=$(ask "$@" 2>/dev/null) || return 0; set -- $reply; echo "${2:-}"; }
owner_uid=$(value org.freedesktop.DBus.GetConnectionUnixUser "string:$name")
check "the service owns $name on the system bus as $user (uid ${owner_uid:-none})" \
  test "${owner_uid:-none}" = "$(id -u "$user" 2>/dev/null || echo "no $user")"
service_pid=$(value org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name")
[ -n "$service_pid" ] && kill "$service_pid"
kill "$bus_pid"
;;
purge)
purge_check
;;
autopkgtest)
debian_tests
;;
upgrade)
# The machine as the earlier package left it: its account, made otherwise.
for name in quarn-discovery quarn-qcb quarn; do
  id -u "$name" >/dev/null 2>&1 && userdel "$name"
  getent group "$name" >/dev/null && groupdel "$name"
done
check "dpkg -i the earlier packaging's quarn-discovery 1.7.0" dpkg -i ./quarn-discovery-cpack_1.7.0_amd64.deb
echo "Its account: $(account | tr '\n' ' ')"
check "apt-get install ./kvrmanager_*.deb ./quarn-discovery_*.deb over it" \
  apt-get install -y -q ./kvrmanager_*.deb ./quarn-discovery_*.deb
upgraded=$(account)
check "the upgrade leaves the account a fresh install makes: $(echo "$upgraded" | tr '\n' ' ')" \
  test "$upgraded" = "$(cat /packages/account.txt)"
accounts() { cat /etc/passwd /etc/group /etc/shadow /etc/gshadow; }
before=$(accounts)
check "dpkg -i quarn-discovery again" dpkg -i ./quarn-discovery_*.deb
check "a second upgrade changes no account" test "$before" = "$(accounts)"
# The earlier account again, its user running a process through the
# upgrade, as the service may: usermod gives a busy user no other home, so
# the upgrade goes through without it, and the next configure gives it.
usermod --gid quarn-qcb --home /nonexistent quarn-discovery
setpriv --reuid=quarn-discovery --regid=quarn-qcb --clear-groups sleep infinity &
busy=$!
check "dpkg -i quarn-discovery over the earlier account while its user runs a process" dpkg -i ./quarn-discovery_*.deb
check "that upgrade gives the user its own primary group: $(id -gn quarn-discovery)" \
  test "$(id -gn quarn-discovery)" = quarn-discovery
kill "$busy"
wait "$busy"
check "dpkg -i quarn-discovery once nothing runs as its user" dpkg -i ./quarn-discovery_*.deb
reshaped=$(account)
check "then the account is the one a fresh install makes: $(echo "$reshaped" | tr '\n' ' ')" \
  test "$reshaped" = "$(cat /packages/account.txt)"
;;
systemd-deps)
# systemd, its bus and firewalld; what the packages need is only
# downloaded, for the install in the booted root (which has no network),
# and so are the later checks' tools and the test client's Qt bus library.
check "apt-get install systemd dbus firewalld" apt-get install -y -q systemd systemd-sysv dbus firewalld
check "apt-get --download-only install the packages and the checks' tools" \
  apt-get install -y -q --download-only ./kvrmanager_*.deb ./quarn-discovery_*.deb \
  avahi-daemon avahi-utils iproute2 procps libqt6dbus6
;;
systemd)
# Run by a unit of the booted root; powers it off at the end.
trap 'systemctl poweroff --no-block' EXIT
exec >/packages/systemd.log 2>&1
echo "booted"
state=$(timeout 60 systemctl is-system-running --wait)
echo "The system is $state"
firewalld_active() { [ "$(systemctl is-active firewalld)" = active ]; }
check "firewalld runs" wait_for 100 firewalld_active
# Offline: what they need was downloaded before the boot (apt-get
# --no-download refuses packages named by their file). None of it is
# installed yet, as on a fresh machine: dpkg orders the bus's trigger and
# the packages' scripts as it likes.
missing=$(apt-get install -s ./kvrmanager_*.deb ./quarn-discovery_*.deb 2>/dev/null | grep -c '^Inst ')
check "apt-get install ./kvrmanager_*.deb ./quarn-discovery_*.deb, offline, with $((missing - 2)) packages they need" \
  apt-get install -y -q ./kvrmanager_*.deb ./quarn-discovery_*.deb
unit=quarn-discovery.service
name=org.quarn.Discovery2
main_pid() { local pid; pid=$(systemctl show -p MainPID --value "$unit" 2>/dev/null); echo "${pid:-0}"; }
active() { [ "$(systemctl is-active "$unit")" = active ]; }

# A client's first call, nothing reloaded: the bus starts the unit, which
# answers within seconds.
started_ms=$(ms)
reply=$(busctl --timeout=10 call "$name" /org/quarn/Discovery2 "$name" ListDevices 2>&1)
took=$(($(ms) - started_ms))
check "a client's first call (busctl ListDevices) is answered in $took ms: $reply" [ "${reply%% *}" = "a(ssso)" ]
check "the call started $unit" active
unknown=$(journalctl -b -u dbus --no-pager -o cat | grep -E 'Unknown (username|group) "quarn')
check "the bus never read the service's policy before its accounts existed${unknown:+: $unknown}" [ -z "$unknown" ]
errors=$(journalctl -b -u firewalld --no-pager -o cat | grep ERROR)
check "firewalld logged no error during the install${errors:+: $errors}" [ -z "$errors" ]
account >/packages/account.txt
echo "The service's account with systemd: $(tr '\n' ' ' </packages/account.txt)"
debian_tests
check "apt-get install the checks' tools, offline" apt-get install -y -q avahi-utils iproute2 procps libqt6dbus6
pid=$(main_pid)
owner=$(busctl call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus GetConnectionUnixUser s "$name" 2>&1)
check "the service owns $name as quarn-discovery ($owner)" [ "$owner" = "u $(id -u quarn-discovery)" ]
owner_pid=$(busctl call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus GetConnectionUnixProcessID s "$name" 2>&1)
check "the owner of $name is the unit's main process $pid ($owner_pid)" [ "$owner_pid" = "u $pid" ]

# The capabilities the process holds, by name, against the unit's.
names=(chown dac_override dac_read_search fowner fsetid kill setgid setuid setpcap linux_immutable
  net_bind_service net_broadcast net_admin net_raw ipc_lock ipc_owner sys_module sys_rawio sys_chroot
  sys_ptrace sys_pacct sys_admin sys_boot sys_nice sys_resource sys_time sys_tty_config mknod lease
  audit_write audit_control setfcap mac_override mac_admin syslog wake_alarm block_suspend audit_read
  perfmon bpf checkpoint_restore)
decode() {
  local mask=$((16#$1)) bit out=""
  for ((bit = 0; bit < 64; bit++)); do
    if (((mask >> bit) & 1)); then out+=" cap_${names[bit]:-$bit}"; fi
  done
  echo "${out# }"
}
within() { local cap; for cap in $1; do [[ " $2 " == *" $cap "* ]] || return 1; done; }
bounding=$(systemctl show -p CapabilityBoundingSet --value "$unit")
ambient=$(systemctl show -p AmbientCapabilities --value "$unit")
if [ "$pid" -gt 0 ] && [ -r "/proc/$pid/status" ]; then
  for kind in Bnd Prm Eff Amb Inh; do
    held=$(decode "$(sed -n "s/^Cap$kind:[[:space:]]*//p" "/proc/$pid/status")")
    case $kind in Bnd) granted=$bounding ;; *) granted=$ambient ;; esac
    check "Cap$kind of the service: '${held}', within the unit's '${granted}'" within "$held" "$granted"
  done
else
  fail "the service's capabilities: no process of the service"
fi

rating=$(systemd-analyze security "$unit" 2>&1 | sed -n 's/.*Overall exposure level for .*: \([0-9.]*\).*/\1/p')
check "systemd-analyze security rates $unit ${rating:-(no rating)}, at most 2.0" \
  awk -v r="${rating:-99}" 'BEGIN { exit !(r <= 2.0) }'
check "pgrep quarn-discovery finds the service ($(pgrep -d, quarn-discovery || echo none))" \
  test "$(pgrep quarn-discovery)" = "$pid"
logged() { journalctl -b -u "$unit" --no-pager -o cat | grep -q 'Service started/resumed'; }
check "the journal holds the service's start line" wait_for 50 logged

# A ping, through the service, to a peer in a network namespace of the
# container, which the mDNS daemon announces as a service.
if [ -x /packages/qrn_test_bus_client ]; then
  ip netns add kvr-peer
  ip link add kvr-a type veth peer name kvr-b netns kvr-peer
  ip addr add 10.77.0.1/24 dev kvr-a
  ip link set kvr-a up
  ip -n kvr-peer addr add 10.77.0.2/24 dev kvr-b
  ip -n kvr-peer link set kvr-b up
  ip -n kvr-peer link set lo up
  systemctl restart avahi-daemon
  avahi-publish -a -R kvr-peer.local 10.77.0.2 >/tmp/publish-address.log 2>&1 &
  publish_address=$!
  avahi-publish -s -H kvr-peer.local kvr-peer _kvrtest._tcp 4242 >/tmp/publish-service.log 2>&1 &
  publish_service=$!
  coproc CLIENT { /packages/qrn_test_bus_client unix:path=/run/dbus/system_bus_socket 2>&1; }
  # Sends a command, gives back what the client says until its "done".
  ask_client() {
    local line said=""
    echo "$*" >&"${CLIENT[1]}"
    while IFS= read -r -t 15 line <&"${CLIENT[0]}"; do
      [ "$line" = done ] && break
      said+="$line"$'\n'
    done
    printf '%s' "$said"
  }
  ask_client call AddServiceType s _kvrtest._tcp >/dev/null
  pinged=""
  for ((try = 0; try < 30; try++)); do
    ask_client call Resolve ss _kvrtest._tcp kvr-peer >/dev/null
    pinged=$(ask_client call Ping ssu _kvrtest._tcp kvr-peer 1000)
    [[ "$pinged" == "reply Ping"* ]] && break
    sleep 0.5
  done
  answered() { [[ "$pinged" == "reply Ping"* ]]; }
  check "a ping to the announced peer 10.77.0.2 is answered: ${pinged:-no reply}" answered
  answered || journalctl -b -u "$unit" --no-pager -o cat | grep -i ping | tail -n 2
  eval "exec ${CLIENT[1]}>&-"
  kill "$publish_address" "$publish_service" 2>/dev/null
  ip netns delete kvr-peer
else
  echo "SKIP: a ping through the service: the packages' build has no test bus client"
fi

started_ms=$(ms)
systemctl restart "$unit"; status=$?
took=$(($(ms) - started_ms))
new_pid=$(main_pid)
check "systemctl restart $unit: a new process $new_pid, active (in $took ms)" \
  test "$status" -eq 0 -a "$new_pid" != "$pid" -a "$new_pid" != 0 -a "$(systemctl is-active "$unit")" = active
started_ms=$(ms)
systemctl stop "$unit"
took=$(($(ms) - started_ms))
check "systemctl stop $unit within 2 s (it took $took ms)" test "$took" -le 2000 -a "$(systemctl is-active "$unit")" != active
systemctl start "$unit"
pid=$(main_pid)
if [ "$pid" -gt 0 ]; then
  kill -9 "$pid"
  started_ms=$(ms)
  back() { local now; now=$(main_pid); [ "$now" != 0 ] && [ "$now" != "$pid" ] && active; }
  wait_for 100 back; status=$?
  check "kill -9 of the service: Restart= brings it back (as $(main_pid), in $(($(ms) - started_ms)) ms)" [ "$status" -eq 0 ]
else
  fail "kill -9 of the service: systemctl start gave it no process"
fi

/usr/libexec/quarn-discovery -UnregServer; status=$?
echo "-UnregServer ended with $status"
verify=$(dpkg --verify quarn-discovery 2>&1)
check "dpkg --verify quarn-discovery is clean after -UnregServer${verify:+: $verify}" [ -z "$verify" ]

# The administrator's zone holds both services and a port of their own;
# firewalld is stopped when the packages go.
administer() {
  firewall-cmd -q --permanent --zone=public --add-service=quarn-discovery &&
    firewall-cmd -q --permanent --zone=public --add-service=kvrmanager &&
    firewall-cmd -q --permanent --zone=public --add-port=4711/tcp
}
check "both services and a port added to the zone public" administer
systemctl stop firewalld
pid=$(main_pid)
purge_check
systemctl start firewalld
zone=$(firewall-cmd --zone=public --list-ports 2>&1; firewall-cmd --zone=public --list-services 2>&1)
kept() { firewalld_active && [[ "$zone" == *4711/tcp* ]] && [[ "$zone" != *quarn-discovery* ]] && [[ "$zone" != *kvrmanager* ]]; }
check "firewalld starts after the purge with the zone public as the administrator left it, less the services: $(echo $zone)" kept
gone() { { [ "$pid" -eq 0 ] || ! kill -0 "$pid" 2>/dev/null; } && ! pgrep -u quarn-discovery >/dev/null; }
check "the purge stopped the service" wait_for 50 gone
check "the purge removed the unit: $(systemctl is-active "$unit" 2>&1), $(systemctl show -p LoadState --value "$unit")" \
  test "$(systemctl show -p LoadState --value "$unit")" = not-found
echo "finished"
;;
esac
END
cp "$work/check.sh" "$root/packages/check.sh"
cp "$work/check.sh" "$sroot/packages/check.sh"

# The root without systemd, in namespaces of its own: its mounts and
# processes end with it; the service runs with a network of its own too
# (loopback only), the install reaches the mirror.
in_namespaces() {
  unshare --mount --pid --fork --propagation private bash -c '
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/run"
    mount -t tmpfs tmpfs "$root/tmp"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    for step in "$@"; do
      case $step in
        service|autopkgtest)
          unshare --net sh -c "ip link set lo up && chroot \"\$1\" bash /packages/check.sh $step" _ "$root" ;;
        *) chroot "$root" bash /packages/check.sh "$step" ;;
      esac
    done
  ' _ "$@" 2>&1 | tee -a "$log"
}
echo "=== Without systemd"
in_namespaces "$root" install autopkgtest
# systemd-sysusers, run later on that root, finds the accounts made.
accounts() { (cd "$root/etc" && cat passwd group shadow gshadow); }
before=$(accounts)
sysusers=$(systemd-sysusers --root="$root" quarn-discovery.conf 2>&1)
check "a later systemd-sysusers run adds nothing${sysusers:+ (it said: $sysusers)}" test "$before" = "$(accounts)"
in_namespaces "$root" service purge upgrade

echo "=== With systemd"
in_namespaces "$sroot" systemd-deps
client=$(find "$build" -name qrn_test_bus_client -type f -perm -u+x | head -n 1)
[ -n "$client" ] && cp "$client" "$sroot/packages/"
rm "$sroot/usr/sbin/policy-rc.d"
cat >"$sroot/etc/systemd/system/kvr-package-check.service" <<'END'
[Unit]
Description=The package test's checks
After=multi-user.target
[Service]
Type=exec
ExecStart=/bin/bash /packages/check.sh systemd
END
mkdir -p "$sroot/etc/systemd/system/multi-user.target.wants"
ln -s ../kvr-package-check.service "$sroot/etc/systemd/system/multi-user.target.wants/"
if ! command -v systemd-nspawn >/dev/null; then
  say "SKIP: the checks under systemd: no systemd-nspawn (package systemd-container)"
else
  timeout 420 systemd-nspawn --quiet -D "$sroot" -b --private-network --register=no --keep-unit \
    --bind="$archives:/var/cache/apt/archives" \
    --console=pipe systemd.show_status=no </dev/null >"$work/nspawn.log" 2>&1
  status=$?
  if [ ! -s "$sroot/packages/systemd.log" ]; then
    say "SKIP: the checks under systemd: systemd-nspawn could not boot the root (it ended with $status):"
    tail -n 15 "$work/nspawn.log" | tee -a "$log"
  else
    tee -a "$log" <"$sroot/packages/systemd.log"
    grep -qx finished "$sroot/packages/systemd.log" ||
      { say "FAIL: the checks in the booted root did not finish (nspawn ended with $status):"; tail -n 15 "$work/nspawn.log"; }
    check "the service's account is the same with systemd as without: $(tr '\n' ' ' <"$sroot/packages/account.txt")" \
      cmp -s "$root/packages/account.txt" "$sroot/packages/account.txt"
  fi
fi

echo "=== The package test took $(($(date +%s) - started)) s"
passed=$(grep -c '^PASS: ' "$log")
failed=$(grep -c '^FAIL: ' "$log")
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
