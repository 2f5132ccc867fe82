#!/bin/sh
# Installs, from Debian's packages, whatever the build and the tests need and this machine lacks.
set -eu

# groff-base renders the manual page; dpkg-dev and file let CPack work out the package's Depends.
packages="cmake g++ make pkg-config libsqlite3-dev libgtest-dev sqlite3 groff-base dpkg-dev file"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
$as_root apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
