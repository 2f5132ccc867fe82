#!/bin/sh
# Runs a program of the Windows build under Wine (Debian's wine64) in a Wine prefix of the build
# tree's own, which it makes on first use: a fresh machine needs nothing set up by hand.
# The prefix's temporary folder is C:\tmp, as short as /tmp is on Linux, so that the tests' EUL
# paths fit the 50 characters of a connect text.
# Usage: scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -eu

prefix=$1
shift
wine=$(command -v wine64 || dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n 1 || true)
if [ -z "$wine" ] || [ ! -x "$wine" ]; then
  echo "wine-run: wine64 is missing; run make deps-windows first" >&2
  exit 127
fi

WINEPREFIX=$prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG

# Runs started side by side make the prefix once.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.eulcp-ready" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  mkdir -p "$prefix/drive_c/tmp"
  for variable in TEMP TMP; do
    "$wine" reg add 'HKCU\Environment' /v "$variable" /t REG_SZ /d 'C:\tmp' /f >/dev/null 2>&1
  done
  touch "$prefix/.eulcp-ready"
fi
flock -u 9
exec 9>&-

exec "$wine" "$@"
