#!/bin/sh
# The program as an administrator gets it: the zip of the Windows build unpacked into a fresh
# folder, run under Wine for a dump, a load and a both against embedded EULs that the sqlite3
# shell makes from the zip's own schema/, and interrupted by Ctrl+C while it waits for a lock; the
# zip's own sqlite3.exe making an EUL that takes a load; and what a console shows of names outside
# ASCII and of the two output streams, through a pseudo-terminal that Wine makes a console of; and
# the zip's README.txt, in CR LF, followed step by step in cmd.exe as it is written.
# Nothing of the build tree is used but the zip and the Wine prefix.
# Usage: scripts/windows-smoke.sh BUILD
set -eu

build=$(cd "$1" && pwd)
scripts=$(cd "$(dirname "$0")" && pwd)
zip=$(ls "$build"/eulcp-*-windows-x64.zip)
work=$(mktemp -d "$build/smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

fail() {
  printf 'windows-smoke: %s\n' "$*" >&2
  exit 1
}

cd "$work"
cmake -E tar xf "$zip"
[ -f eulcp.exe ] && [ -f sqlite3.exe ] && [ -f README.txt ] && [ -f README.md ] &&
  [ -f schema/eul4.sql ] || fail "the zip lacks a part"
cr=$(printf '\r')
[ "$(grep -c "$cr\$" README.txt)" -eq "$(wc -l <README.txt)" ] && [ -n "$(tail -c 2 README.txt | grep "$cr")" ] ||
  fail "README.txt does not end every line in CR LF"
[ -z "$(find . -iname '*.dll')" ] || fail "the zip carries a DLL"

# Runs eulcp.exe; the status is kept in $status and the output in out.txt.
eulcp() {
  status=0
  "$scripts/wine-run.sh" "$build/wine-prefix" ./eulcp.exe "$@" >out.txt 2>err.txt || status=$?
}
expect_status() {
  [ "$status" -eq "$1" ] || fail "$2: exit $status, expected $1: $(cat out.txt err.txt)"
}

# A document holding CR LF, a lone LF, a lone CR, Ctrl-Z and NUL, ending in Ctrl-Z.
document_hex=0D0A6C696E650A0D1A00FF0D0A1A
printf '\r\nline\n\r\032\000\377\r\n\032' >expected.wb

for eul in src.db dst.db; do sqlite3 "$eul" <schema/eul4.sql; done
sqlite3 src.db "insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME) values (1, 'SCOTT');
insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_DOCUMENT, DOC_EU_ID)
  values (10, 'Quarterly Sales', 'KEY10', 14, X'$document_hex', 1);"
sqlite3 dst.db "insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME) values (7, 'BLAKE');"

from=fromuser=scott/pw@sqlite:src.db
to=touser=blake/pw@sqlite:dst.db

eulcp "$from" "workbook=Quarterly Sales" toschema=BLAKE file=sales.wb action=dump
expect_status 0 dump
cmp -s sales.wb expected.wb || fail "the dump did not write the document byte for byte"
grep -q "$(printf 'Dumping Worksheet\r$')" out.txt || fail "standard output does not end its lines in CR LF"

eulcp "$from" "$to" "workbook=Quarterly Sales" toschema=BLAKE file=sales.wb action=load
expect_status 0 load
[ "$(sqlite3 dst.db "select hex(DOC_DOCUMENT) from EUL4_DOCUMENTS where DOC_NAME = 'Quarterly Sales_NEW'")" = "$document_hex" ] ||
  fail "the load did not insert the document byte for byte"

eulcp "$from" "$to" "workbook=Quarterly Sales" toschema=BLAKE file=both.wb action=both -replace
expect_status 0 both
cmp -s both.wb expected.wb || fail "the both did not write the document byte for byte"
[ "$(sqlite3 dst.db "select count(*), min(hex(DOC_DOCUMENT)) from EUL4_DOCUMENTS where DOC_NAME = 'Quarterly Sales'")" = "1|$document_hex" ] ||
  fail "the both did not copy the document"

eulcp "$from" workbook=Missing toschema=BLAKE file=missing.wb action=dump
expect_status 1 "a missing workbook"
eulcp bogus
expect_status 2 "a wrong command line"

# Ctrl+C while the run waits for an EUL that another program has locked: Wine hands SIGINT to the
# console handler as Windows hands it Ctrl+C. The lock is the sqlite3 shell's exclusive transaction,
# held while its input stays open.
interrupt_while_locked() {
  eul=$1
  shift
  rm -f lock.in
  mkfifo lock.in
  sqlite3 "$eul" <lock.in >/dev/null 2>&1 &
  holder=$!
  exec 8>lock.in
  # The shell waits out the reads below that look whether it holds the lock yet.
  printf '.timeout 10000\nBEGIN EXCLUSIVE;\n' >&8
  tries=0
  while sqlite3 "$eul" "select count(*) from EUL4_EUL_USERS" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the sqlite3 shell did not lock $eul"
    sleep 0.1
  done
  "$scripts/wine-run.sh" "$build/wine-prefix" ./eulcp.exe "$@" >out.txt 2>err.txt &
  run=$!
  # The EUL is open once the run has connected, which it does after it set up its console
  # handler; the 5-second wait for the lock follows.
  tries=0
  until ls -l "/proc/$run/fd" 2>/dev/null | grep -q "/$eul\$"; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "eulcp.exe did not open $eul"
    sleep 0.1
  done
  sleep 0.5
  kill -INT "$run"
  status=0
  wait "$run" || status=$?
  exec 8>&-
  wait "$holder" || true
}

before=$(sqlite3 dst.db "select count(*) from EUL4_DOCUMENTS")
interrupt_while_locked src.db "$from" "workbook=Quarterly Sales" toschema=BLAKE file=late.wb action=dump
expect_status 130 "Ctrl+C during a dump"
grep -q "$(printf '^Interrupted\r$')" err.txt || fail "Ctrl+C did not say Interrupted: $(cat err.txt)"
[ -z "$(find . -name '.late.wb.eulcp-*')" ] || fail "Ctrl+C left the dump's hidden file"
interrupt_while_locked dst.db "$from" "$to" "workbook=Quarterly Sales" toschema=BLAKE file=sales.wb action=load
expect_status 130 "Ctrl+C during a load"
[ "$(sqlite3 dst.db "select count(*) from EUL4_DOCUMENTS")" = "$before" ] ||
  fail "Ctrl+C during a load left a row"

# The zip's sqlite3.exe makes an EUL from the zip's schema and gives it an owner as the README
# says; eulcp.exe then loads into it.
wine_sqlite3() {
  "$scripts/wine-run.sh" "$build/wine-prefix" ./sqlite3.exe "$@"
}
wine_sqlite3 made.db <schema/eul4.sql >sqlite.txt 2>&1 || fail "sqlite3.exe: $(cat sqlite.txt)"
wine_sqlite3 made.db "INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'SCOTT')" \
  >sqlite.txt 2>&1 || fail "sqlite3.exe: $(cat sqlite.txt)"
eulcp "$from" touser=scott/pw@sqlite:made.db "workbook=Quarterly Sales" toschema=SCOTT \
  file=sales.wb action=load -verify
expect_status 0 "a load into the EUL that sqlite3.exe made"
[ "$(wine_sqlite3 made.db "select DOC_NAME || '|' || DOC_EU_ID || '|' || hex(DOC_DOCUMENT) from EUL4_DOCUMENTS" | tr -d '\r')" = \
  "Quarterly Sales_NEW|100|$document_hex" ] || fail "sqlite3.exe does not show the loaded copy"

# Through a pseudo-terminal, Wine gives the program a console, which shows the terminal what it
# holds in escape sequences; what matters is the characters, in their order. Blanks are left out
# of the comparison: Wine moves the cursor over some of them instead of writing them.
on_console() {
  printf '%s\n' "cd '$work' && '$scripts/wine-run.sh' '$build/wine-prefix' ./eulcp.exe $*" >console.sh
  script -qec "sh console.sh" console.pty >/dev/null 2>&1 </dev/null || true
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' console.pty |
    tr -d ' \r\n' >console.txt
}
if command -v script >/dev/null; then
  wide_name=$(printf '\303\234bersicht \346\227\245\346\234\254')  # Übersicht 日本
  sqlite3 src.db "update EUL4_DOCUMENTS set DOC_NAME = '$wide_name' where DOC_ID = 10"
  on_console "'$from' action=list"
  grep -q "$(printf '10SCOTT\303\234bersicht\346\227\245\346\234\254')" console.txt ||
    fail "the console does not show the workbook's name: $(cat console.txt)"
  on_console "'$from' '$to' 'workbook=$(printf '\346\227\245\346\234\254')' toschema=BLAKE file=sales.wb action=load"
  grep -q "$(printf 'Workbook\346\227\245\346\234\254notfoundinthesourceEUL')" console.txt ||
    fail "the console does not show the name of the command line: $(cat console.txt)"
  # The perror line goes to standard error, the rest to standard output: each once, in order. Its
  # reason is in Windows' own words, never the C library's.
  on_console "'$from' '$to' workbook=Sales toschema=BLAKE file=absent.wb action=load"
  case $(cat console.txt) in
    *Nosuchfileordirectory*) fail "the reason is not in Windows' words: $(cat console.txt)" ;;
    *LoadingWorksheetProblemgettinginformation:?*unabletoopenabsent.wb*) ;;
    *) fail "the console shows the two streams out of order: $(cat console.txt)" ;;
  esac
  [ "$(grep -o 'unabletoopen' console.txt | wc -l)" -eq 1 ] || fail "a line shows twice: $(cat console.txt)"
else
  echo "windows-smoke: no script(1) to make a pseudo-terminal with; the console is not tried"
fi

# README.txt's steps as an administrator types them, each command at the C:\eulcp> prompt run by
# cmd.exe in C:\eulcp of the Wine prefix, where the zip is unpacked as the guide says; then the
# guide's .bat file. The workbook file the guide puts into its first EUL is the document of the
# runs above; beside it, once it is in, that EUL gets a workbook named CON of SCOTT's.
drive_c="$build/wine-prefix/drive_c"
rm -rf "$drive_c/eulcp" "$drive_c/eul"
trap 'rm -rf "$work" "$drive_c/eulcp" "$drive_c/eul"' EXIT INT TERM
mkdir "$drive_c/eulcp"
(cd "$drive_c/eulcp" && cmake -E tar xf "$zip")
cp expected.wb "$drive_c/eulcp/Sales.dis"
con_document='the workbook CON'
run_step() {
  (cd "$drive_c/eulcp" && "$scripts/wine-run.sh" "$build/wine-prefix" cmd /c step.bat) \
    </dev/null >out.txt 2>err.txt
}
# cmd.exe echoes a command before it runs it. Wine has been seen, under load, to end a start with
# status 1 before cmd.exe said anything: then the command never ran, and it is started once more.
in_cmd() {
  printf '%s\r\n' "$1" >"$drive_c/eulcp/step.bat"
  run_step || { [ ! -s out.txt ] && [ ! -s err.txt ] && run_step; } ||
    fail "README.txt: $1: exit $?: $(cat out.txt err.txt)"
}
prompt='    C:\eulcp> '
steps=0
while IFS= read -r line; do
  command=${line#"$prompt"}
  command=${command%"$cr"}
  in_cmd "$command"
  steps=$((steps + 1))
  case $command in
    *"-version") grep -q "eulcp" out.txt || fail "README.txt: -version said: $(cat out.txt)" ;;
    *"readfile('Sales.dis')"*)
      sqlite3 "$drive_c/eul/v4.db" "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_LENGTH,
        DOC_DOCUMENT, DOC_EU_ID) values (11, 'CON', 16, CAST('$con_document' AS BLOB), 100);" ||
        fail "README.txt: the workbook CON could not be added" ;;
    *"action=both -all"*)
      grep -q "2 workbooks copied" out.txt || fail "README.txt: the copy said: $(cat out.txt)" ;;
    *"action=list")
      grep -q "SCOTT *Sales" out.txt || fail "README.txt: the list lacks Sales: $(cat out.txt)" ;;
    *"action=dump -all"*)
      cmp -s "$drive_c/eul/backup/SCOTT/Sales.dis" expected.wb &&
        [ "$(cat "$drive_c/eul/backup/SCOTT/%43ON.dis")" = "$con_document" ] ||
        fail "README.txt: the backup folder lacks a workbook: $(find "$drive_c/eul/backup")" ;;
    *"action=load -all"*)
      grep -q "2 workbooks copied" out.txt || fail "README.txt: the restore said: $(cat out.txt)" ;;
  esac
done <<EOF_STEPS
$(awk -v prompt="$prompt" 'index($0, prompt) == 1' README.txt)
EOF_STEPS
[ "$steps" -ge 8 ] || fail "README.txt: only $steps commands found"
for eul in v4 prod; do
  [ "$(sqlite3 "$drive_c/eul/$eul.db" "select count(*) || '|' || min(hex(DOC_DOCUMENT)) from EUL4_DOCUMENTS where DOC_NAME = 'Sales'")" = "1|$document_hex" ] ||
    fail "README.txt: the EUL $eul.db does not hold Sales once, restored or promoted"
done
sed -n '/^    rem backup.bat/,/^\r\{0,1\}$/p' README.txt | sed 's/^    //' >"$drive_c/eulcp/backup.bat"
(cd "$drive_c/eulcp" && "$scripts/wine-run.sh" "$build/wine-prefix" cmd /c backup.bat) >out.txt 2>&1 ||
  fail "README.txt: backup.bat: $(cat out.txt)"
[ "$(cat "$drive_c/eul/CON-of-SCOTT.dis" 2>/dev/null)" = "$con_document" ] ||
  fail "README.txt: backup.bat did not copy %43ON.dis: $(cat out.txt)"

echo "windows-smoke: the zip's eulcp.exe dumps, loads and copies under Wine, and ends on Ctrl+C"
