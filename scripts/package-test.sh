#!/usr/bin/env bash
# Builds the Debian packages (scripts/package.sh, with its lintian and
# hardening-check), makes a fresh minimal Debian 12 root from the machine's
# Debian mirror and, inside it and a network namespace of its own:
# installs the packages with apt-get, which brings their dependencies; runs
# the program and the service; starts the root's own system bus and has the
# service own its name there as its user; checks that the installed files are
# those of the install rules; purges the packages and checks that none of
# their files stays. Runs as root (sudo otherwise); the root is removed at the
# end. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
if [ "$(id -u)" -ne 0 ]; then exec sudo -E bash "$0" "$@"; fi
started=$(date +%s)

bash scripts/package.sh || { echo "0 passed, 1 failed"; exit 1; }
debs=(build/packages/*.deb)

work=$(mktemp -d "${TMPDIR:-/tmp}/kvr-package-test.XXXXXX")
# Removed only when nothing is mounted in it any more.
cleanup() {
  if grep -q " $work/" /proc/self/mounts; then echo "$work stays: something is mounted in it" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
root=$work/root

# The install rules' own list of files, per package.
for component in kvrmanager quarn-discovery; do
  DESTDIR=$work/rules/$component cmake --install build/package --component "$component" --prefix /usr >/dev/null
  (cd "$work/rules/$component" && find . ! -type d | sed 's|^\.||' | sort) >"$work/rules-$component.txt"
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
echo "=== A fresh Debian 12 root in $root, from:"
cat "$sources"
# The package lists stay, for apt-get install in the root.
if ! mmdebstrap --quiet --variant=apt --skip=cleanup/apt/lists bookworm "$root" "$sources"; then
  echo "0 passed, 1 failed"
  exit 1
fi
mkdir -p "$root/packages"
cp "${debs[@]}" "$root/packages/"
cp "$work"/rules-*.txt "$root/packages/"

# Inside the root: a script of checks, each printing its result, in three
# steps (install, service, purge); the counts are kept between them.
cat >"$root/packages/check.sh" <<'END'
set -u
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
passed=0 failed=0
[ -f /packages/counts ] && . /packages/counts
trap 'echo "passed=$passed failed=$failed" >/packages/counts' EXIT
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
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

cd /packages
case "$1" in
install)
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
  dpkg -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done | sort >"/tmp/installed-$package.txt"
  if diff "/packages/rules-$package.txt" "/tmp/installed-$package.txt" >"/tmp/diff-$package.txt"; then
    pass "dpkg -L $package is what the install rules install ($(wc -l <"/tmp/installed-$package.txt") files)"
  else
    fail "dpkg -L $package differs from the install rules (< rules, > installed):"
    cat "/tmp/diff-$package.txt"
  fi
done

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
echo "$passed passed, $failed failed"
;;
esac
END

# Namespaces of its own: its mounts and processes end with it; the service
# runs with a network of its own too (loopback only), the install reaches
# the mirror.
unshare --mount --pid --fork --propagation private bash -c '
  root=$1
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/run"
  mount -t tmpfs tmpfs "$root/tmp"
  chroot "$root" bash /packages/check.sh install
  unshare --net sh -c "ip link set lo up && chroot \"\$1\" bash /packages/check.sh service" _ "$root"
  chroot "$root" bash /packages/check.sh purge
' _ "$root" 2>&1 | tee "$work/check.log"
echo "=== The package test took $(($(date +%s) - started)) s"
grep -q ' passed, ' "$work/check.log" || echo "0 passed, 1 failed"
grep -q ' passed, 0 failed$' "$work/check.log"
