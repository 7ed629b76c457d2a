#!/usr/bin/env bash
# The one list of Debian packages the build and the tests need. Installs only
# what is missing, so it is quick when everything is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6printsupport6
  # Tests only: Qt's window-system interface, through which the window tests
  # queue keys as a user's typing is queued.
  qt6-base-private-dev
  # The graphs' pictures saved as SVG.
  qt6-svg-dev
  libsqlite3-dev libpcre2-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  bison libtomcrypt-dev
  # The discovery service's mDNS: the system daemon's client, or its own server.
  libavahi-client-dev libavahi-core-dev
  fonts-dejavu-core
  librsvg2-bin desktop-file-utils
  libftdi1-2
  # The discovery service hears of USB interfaces coming and going from udev.
  libudev-dev
  # The logger's maintenance over SSH; the server for the tests only.
  openssh-client openssh-server
  # Tests only: the stand-in logger unpacks the upgrade package.
  unzip
  # Tests only: the CAN database peer reader.
  python3-canmatrix
  # Tests only: the include-layering check.
  python3
  # Tests only: localedef for the decimal-comma locale below.
  locales
  # Tests only: the text of printed PDF reports.
  poppler-utils
  # Tests only: the discovery service's private buses and dbus-monitor on them,
  # systemd-analyze for its unit and busctl as the independent bus peer.
  dbus-daemon systemd
  # The discovery service's own bus connection.
  libsystemd-dev
  # Tests only: gdbus, a second bus peer that shows the errors' names.
  libglib2.0-bin
  # Tests only: outside clients of the discovery service's interface file:
  # GLib's code generator and bus library from Python (Qt's qdbusxml2cpp
  # comes with qt6-base-dev-tools).
  libglib2.0-dev-bin python3-gi
  # The system's mDNS daemon the service uses when it runs, and avahi-publish,
  # which announces the simulated logger; for the tests also the discovery
  # service's network namespaces and their mDNS peers.
  avahi-daemon avahi-utils iproute2
  # Tests only: the firewall the program authorises itself and the discovery
  # service in, run in a network namespace on a private bus (firewall-cmd as
  # its outside client), and the bus module of the system's Python, which the
  # tests' stand-in for polkit runs on (firewalld needs it too).
  firewalld python3-dbus
  # The desktop's file types and software-centre entry the install refreshes
  # and the tests check: update-mime-database, xdg-mime with the MIME
  # database reader it falls back on, appstreamcli, and groff and man for the
  # man pages.
  shared-mime-info xdg-utils libfile-mimeinfo-perl appstream groff-base man-db
)
# The Debian packages' build and checks (scripts/package.sh), the fresh
# roots of scripts/package-test.sh and systemd-nspawn, which boots one;
# installed without what they recommend.
package_tools=(build-essential dpkg-dev debhelper lintian devscripts mmdebstrap systemd-container)
# `install-deps.sh fuzz` adds what scripts/fuzz.sh needs: clang with libFuzzer.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
updated=0
# Another apt (an upgrade, another engineer's install) may hold the lock for
# a while: wait for it, up to five minutes, instead of failing at once.
apt_options=(-o DPkg::Lock::Timeout=300)
# install_missing [APT-OPTION...] -- PACKAGE...
install_missing() {
  local options=() missing=() p
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -ne 0 ] || return 0
  echo "Installing: ${missing[*]}"
  if [ "$updated" = 0 ]; then $sudo apt-get "${apt_options[@]}" update -qq; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${apt_options[@]}" install -y -qq "${options[@]}" "${missing[@]}"
}
install_missing -- "${packages[@]}"
install_missing --no-install-recommends -- "${package_tools[@]}"

# Tests only: a locale with a decimal comma, which the file writers must not follow.
if ! locale -a | grep -qx 'de_DE.utf8'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
