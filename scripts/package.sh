#!/usr/bin/env bash
# Builds the Debian packages kvrmanager and quarn-discovery and their debug
# symbols from the source package in debian/ (dpkg-buildpackage), checks
# them with lintian --pedantic (its experimental tags too) and
# hardening-check and leaves them in
# build/packages. What goes into them is what the install rules install.
#
#   scripts/package.sh                 # the source package and a clean build of it
#   scripts/package.sh --from BUILD    # the packages of an optimised build already made,
#                                      # with the source package beside them
# The build runs on a copy of the source in build/deb, where dpkg-buildpackage
# writes its results beside it. KVR_JOBS sets how many compile jobs the build
# runs (all the cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."

from=""
case "${1:-}" in
  "") ;;
  --from) from=${2:?--from needs a build folder} ;;
  *) echo "usage: scripts/package.sh [--from BUILD]" >&2; exit 2 ;;
esac

[ "${KVR_DEPS_INSTALLED:-0}" = 1 ] || bash scripts/install-deps.sh
export DEB_BUILD_OPTIONS="parallel=${KVR_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}"

version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
work=$PWD/build/deb
source=$work/kvrmanager-$version
rm -rf "$work"
mkdir -p "$source"
# The source as it stands, without what is built or ignored.
if git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$source"
else
  tar --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$source"
fi

if [ -z "$from" ]; then
  (cd "$source" && dpkg-buildpackage -us -uc)
else
  from=$(realpath "$from")
  [ -f "$from/CMakeCache.txt" ] || { echo "$from is no configured build" >&2; exit 1; }
  # The packages install to /usr: a build made for another prefix is given
  # that one (nothing compiled names it, so nothing is built again). Its
  # install takes what is built as it is, without building the rest first.
  if ! grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$from/CMakeCache.txt" ||
     ! grep -qx 'CMAKE_SKIP_INSTALL_ALL_DEPENDENCY:BOOL=ON' "$from/CMakeCache.txt"; then
    cmake -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$from" >/dev/null
  fi
  # The source package too, before the binary build writes into its tree,
  # so that lintian sees its source tags as an upload's would.
  (cd "$work" && dpkg-source -b "kvrmanager-$version")
  (cd "$source" && KVR_BUILT=$from dpkg-buildpackage -us -uc -b -nc)
fi

out=$PWD/build/packages
rm -rf "$out"
mkdir -p "$out"
find "$work" -maxdepth 1 -type f -exec mv -t "$out" {} +
debs=("$out"/*.deb)
for deb in "${debs[@]}"; do
  echo "=== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
done

status=0
echo "=== lintian --pedantic --display-experimental"
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
  "$out"/*.changes "$out"/*.dsc || status=1

# Every program the packages install, as installed. The code is compiled
# with -fcf-protection, but Debian 12's C start files (crt1.o, crti.o) carry
# no control-flow-protection mark, so the linker leaves it off every program
# linked there: that one check cannot pass on Debian 12 and is not asked for.
echo "=== hardening-check"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for deb in "${debs[@]}"; do
  case "$deb" in *-dbgsym_*) ;; *) dpkg-deb -x "$deb" "$tree" ;; esac
done
while IFS= read -r -d '' file; do
  if [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    hardening-check --nocfprotection "$file" | sed "s|$tree||" || status=1
  fi
done < <(find "$tree" -type f -perm -u+x -print0)

if [ "$status" -ne 0 ]; then
  echo "The packages in $out fail the checks above" >&2
  exit 1
fi
echo "=== The packages, in $out:"
ls -1 "$out"
