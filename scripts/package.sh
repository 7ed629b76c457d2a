#!/usr/bin/env bash
# Builds the Debian packages kvrmanager and quarn-discovery from a clean
# release build in build/package, checks them with lintian and
# hardening-check and leaves them in build/packages. What goes into them is
# what the install rules install (packaging/CMakeLists.txt).
#
#   scripts/package.sh                 # a clean release build, then the packages
#   scripts/package.sh --from BUILD    # the packages of a release build already made
# KVR_JOBS sets how many compile jobs the build runs (all the cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."

from=""
case "${1:-}" in
  "") ;;
  --from) from=${2:?--from needs a build folder} ;;
  *) echo "usage: scripts/package.sh [--from BUILD]" >&2; exit 2 ;;
esac

[ "${KVR_DEPS_INSTALLED:-0}" = 1 ] || bash scripts/install-deps.sh
# The changelog's date is the last commit's, so a rebuild of it is the same.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

if [ -z "$from" ]; then
  build=build/package
  rm -rf "$build"
  # The optimised test pass's flags, so the cache serves what it built.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,pack-relative-relocs \
    -DKVR_SANITIZE=OFF -DKVR_HARDENING=ON -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCHMARKS=OFF
  cmake --build "$build" -j "${KVR_JOBS:-$(nproc)}"
else
  build=$from
  [ -f "$build/CPackConfig.cmake" ] || { echo "$build is no configured build" >&2; exit 1; }
fi

out=$PWD/build/packages
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
debs=("$out"/*.deb)
for deb in "${debs[@]}"; do
  echo "=== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
done

status=0
echo "=== lintian"
lintian --fail-on error,warning --display-info "${debs[@]}" || status=1

# Every program the packages install, as installed. The code is compiled
# with -fcf-protection, but Debian 12's C start files (crt1.o, crti.o) carry
# no control-flow-protection mark, so the linker leaves it off every program
# linked there: that one check cannot pass on Debian 12 and is not asked for.
echo "=== hardening-check"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$tree"; done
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
