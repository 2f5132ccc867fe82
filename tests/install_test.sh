#!/bin/sh
# make install and make package, checked from the outside: what lands where, that the installed and
# the packaged program work from any folder, the package's Depends, its install and removal by
# dpkg into a private root, the manual page rendering clean, and lintian finding nothing to warn of.
# Usage: tests/install_test.sh BUILD VERSION. Exits 77 (skipped) when a tool it needs is missing.
set -eu

build=$1
version=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

for tool in cmake cpack dpkg dpkg-deb dpkg-query groff sqlite3 lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# What make install and the package put in place, below their prefix.
expected_files='bin/eulcp
share/doc/eulcp/README.md
share/eulcp/schema/eul3-indexes.sql
share/eulcp/schema/eul3.sql
share/eulcp/schema/eul4-indexes.sql
share/eulcp/schema/eul4.sql
share/man/man1/eulcp.1'
# The package also carries what Debian asks of every package, and its manual page compressed.
package_files='bin/eulcp
share/doc/eulcp/README.md
share/doc/eulcp/changelog.gz
share/doc/eulcp/copyright
share/eulcp/schema/eul3-indexes.sql
share/eulcp/schema/eul3.sql
share/eulcp/schema/eul4-indexes.sql
share/eulcp/schema/eul4.sql
share/man/man1/eulcp.1.gz'

files_below() {
  (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

# A version 4 EUL made with the schema of PREFIX, holding one workbook of every byte value, in a
# folder of its own; then a dump of it by PREFIX's program, run from another folder.
dump_with() {
  label=$1
  prefix=$2
  dir=$work/run-$label
  mkdir -p "$dir/eul" "$dir/elsewhere"
  awk 'BEGIN { for (i = 0; i < 1000; i++) printf "%c", i % 256 }' </dev/null >"$dir/eul/doc.bin"
  if ! (cd "$dir/eul" && sqlite3 -bail eul.db <"$prefix/share/eulcp/schema/eul4.sql" &&
    sqlite3 -bail eul.db "INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (1, 'OWNER');
      INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_LENGTH, DOC_EU_ID, DOC_DOCUMENT)
      VALUES (10, 'Sales', length(readfile('doc.bin')), 1, readfile('doc.bin'))"); then
    fail "$label: no EUL could be made from its schema"
    return
  fi
  if ! (cd "$dir/elsewhere" && "$prefix/bin/eulcp" "fromuser=owner/x@sqlite:../eul/eul.db" \
    workbook=sales toschema=OWNER file=sales.wb action=dump >dump.log 2>&1); then
    fail "$label: the dump failed"
    cat "$dir/elsewhere/dump.log"
  elif ! cmp -s "$dir/elsewhere/sales.wb" "$dir/eul/doc.bin"; then
    fail "$label: the dump did not write the workbook's bytes"
  fi
  answer=$(cd "$dir/elsewhere" && "$prefix/bin/eulcp" -version) || fail "$label: -version failed"
  [ "$answer" = "eulcp $version" ] || fail "$label: -version said '$answer'"
}

echo "make install into a staging folder"
dest=$work/dest
if DESTDIR=$dest cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1; then
  [ "$(files_below "$dest/usr/local")" = "$expected_files" ] ||
    fail "make install put other files in place: $(files_below "$dest")"
  for f in eul3.sql eul4.sql eul3-indexes.sql eul4-indexes.sql; do
    cmp -s "$source_dir/schema/$f" "$dest/usr/local/share/eulcp/schema/$f" || fail "schema/$f differs"
  done
  cmp -s "$source_dir/README.md" "$dest/usr/local/share/doc/eulcp/README.md" || fail "README differs"
  [ -x "$dest/usr/local/bin/eulcp" ] || fail "the installed program is not executable"
  dump_with installed "$dest/usr/local"

  echo "the manual page"
  page=$dest/usr/local/share/man/man1/eulcp.1
  groff -man -ww -Tutf8 "$page" >"$work/page.txt" 2>"$work/groff.log" || fail "groff failed"
  [ -s "$work/groff.log" ] && fail "groff warns: $(cat "$work/groff.log")"
  grep -q "eulcp $version" "$work/page.txt" || fail "the manual page does not name version $version"
else
  fail "cmake --install failed"
  cat "$work/install.log"
fi

echo "make package"
arch=$(dpkg --print-architecture)
package=$work/package/eulcp_${version}_$arch.deb
if cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 &&
  [ -f "$package" ]; then
  listed=$(dpkg-deb --fsys-tarfile "$package" | tar -tf - | grep -v '/$' | sed 's|^\./usr/||' |
    LC_ALL=C sort)
  [ "$listed" = "$package_files" ] || fail "the package holds other files: $listed"
  [ "$(dpkg-deb -f "$package" Package)" = eulcp ] || fail "the package is not named eulcp"
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package's version is not $version"
  depends=$(dpkg-deb -f "$package" Depends)
  echo "$depends" | grep -Eq '(^|, )libsqlite3-0( |,|$)' || fail "Depends lacks libsqlite3-0: $depends"
  # The program loads libcrypto itself, so no scan of its links finds it.
  echo "$depends" | grep -Eq '(^|, )libssl3( |,|$)' || fail "Depends lacks libssl3: $depends"
  recommends=$(dpkg-deb -f "$package" Recommends)
  [ "$recommends" = sqlite3 ] || fail "Recommends is '$recommends', not sqlite3"

  echo "lintian"
  # No error and no warning of the default profile; what it says besides is information.
  if ! lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1; then
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
  fi

  dpkg-deb -x "$package" "$work/extracted"
  dump_with packaged "$work/extracted/usr"
  doc=$work/extracted/usr/share/doc/eulcp
  zcat "$doc/changelog.gz" | head -n 1 | grep -q "^eulcp ($version) " ||
    fail "the changelog does not begin with version $version"
  grep -q '^License: MIT$' "$doc/copyright" || fail "the copyright file names no licence"
  zcat "$work/extracted/usr/share/man/man1/eulcp.1.gz" | groff -man -ww -Tutf8 >/dev/null 2>&1 ||
    fail "the packaged manual page does not render"

  if [ "$(id -u)" -eq 0 ]; then
    echo "dpkg -i and dpkg -r in a private root"
    # The packages of Depends, as this machine has them, make up the root's package database.
    names=$(echo "$depends" | tr ',|' '\n\n' | awk 'NF { print $1 }')
    make_root() {
      root=$1
      shift
      mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
      : >"$root/var/lib/dpkg/status"
      for name in "$@"; do
        dpkg-query -s "$name" >>"$root/var/lib/dpkg/status" 2>/dev/null || continue
        echo >>"$root/var/lib/dpkg/status"
        : >"$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$name").list"
      done
    }
    # shellcheck disable=SC2086
    make_root "$work/root" $names
    if dpkg --root="$work/root" --log="$work/root.log" -i "$package" >"$work/dpkg.log" 2>&1; then
      [ "$(files_below "$work/root/usr")" = "$package_files" ] ||
        fail "dpkg -i put other files in place: $(files_below "$work/root/usr")"
      dump_with dpkg-installed "$work/root/usr"
      dpkg --root="$work/root" --log="$work/root.log" -r eulcp >>"$work/dpkg.log" 2>&1 ||
        fail "dpkg -r failed: $(cat "$work/dpkg.log")"
      left=$(cd "$work/root" && find . -mindepth 1 ! -path './var' ! -path './var/*')
      [ -z "$left" ] || fail "dpkg -r left behind: $left"
      status=$(dpkg-query --admindir="$work/root/var/lib/dpkg" -W -f='${Status}' eulcp 2>/dev/null ||
        true)
      case $status in
        "" | *not-installed) ;;
        *) fail "dpkg still holds eulcp after dpkg -r: $status" ;;
      esac
    else
      fail "dpkg -i failed: $(cat "$work/dpkg.log")"
    fi

    # Without the SQLite library the package does not install.
    # shellcheck disable=SC2086
    make_root "$work/bare" $(echo "$names" | grep -v '^libsqlite3-0$')
    if dpkg --root="$work/bare" --log="$work/bare.log" -i "$package" >"$work/bare-dpkg.log" 2>&1; then
      fail "dpkg -i installed the package where libsqlite3-0 is missing"
    elif ! grep -q 'libsqlite3-0' "$work/bare-dpkg.log"; then
      fail "dpkg -i failed without naming libsqlite3-0: $(cat "$work/bare-dpkg.log")"
    fi
  else
    echo "dpkg -i and dpkg -r are checked only when run as root"
  fi
else
  fail "cpack made no $package"
  cat "$work/cpack.log"
fi

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
