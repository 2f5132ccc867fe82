#!/bin/sh
# Installs, from Debian's packages, whatever the build and the tests need and this machine lacks.
# Usage: scripts/install-deps.sh [windows|unicode]   (windows: what the cross-build and its tests
# under Wine need instead; unicode: the Unicode data that scripts/unicode-widths.sh reads, needed
# only to make its table anew, never by the build).
set -eu

if [ "${1:-}" = windows ]; then
  packages="cmake make g++-mingw-w64-x86-64-posix googletest wine64 npm sqlite3"
elif [ "${1:-}" = unicode ]; then
  packages="unicode-data"
else
  # groff-base renders the manual page; dpkg-dev and file let CPack work out the package's Depends;
  # lintian checks the package; libssl3 holds the libcrypto that the program loads for digests;
  # openssl and libssl-dev serve the benchmark's baselines (its shell's sums, its C floor).
  packages="cmake g++ make pkg-config libsqlite3-dev libssl3 libgtest-dev sqlite3 groff-base dpkg-dev file lintian openssl libssl-dev"
fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# npm may come with the machine's own Node.js instead of Debian's package.
case " $missing " in *" npm "*) command -v npm >/dev/null && missing=$(echo "$missing" | sed 's/ npm//') ;; esac
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
$as_root apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
