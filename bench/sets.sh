#!/bin/sh
# Sets of workbooks: action=both -all, dump -all and load -all on embedded EULs, eulcp beside two
# baselines doing the same work: the sqlite3 shell with openssl (coreutils' sha256sum does not use
# libcrypto and runs at a quarter of its speed), and the floor, bench/floor.c, a small C program on
# the libraries eulcp uses (blob read, libcrypto's SHA-256, write; ATTACH and INSERT ... SELECT).
# Then eulcp's peak memory against the set's count. Usage: bench/sets.sh [BUILD]   (BUILD is build/
# by default; everything goes to BUILD/bench/sets/, where each EUL is made once and kept for as
# long as schema/eul4.sql and the recipe below stay the same). CASES names the cases, each
# COUNTxBYTES ("2000x50000 20000x50000 200x5000000 200000x1000", about 1 GB each but the first);
# RUNS the runs of each side of each case (7); EULCP names another eulcp to measure in place of the
# Release build made here; JOBS the build's parallel jobs (2); FLUSH=1 has the shell's dump flush
# its files to the disk at the end, as eulcp's dump and the floor's do (the goal is set against the
# shell without it). Relative paths start at the project folder. A missed goal is reported, not an
# error; a failed run is.
set -eu

cd "$(dirname "$0")/.."
# shellcheck source=bench/common.sh
. bench/common.sh

cases=${CASES:-2000x50000 20000x50000 200x5000000 200000x1000}
runs=${RUNS:-7}
flush=${FLUSH:-0}
floor=$work/runner/floor
command -v openssl >/dev/null || {
  echo "bench: openssl is missing; run make deps first" >&2
  exit 1
}
sets=$work/sets
mkdir -p "$sets"

# A source of N workbooks owned by 50 users, a block of names each, so that the order of a list
# (owner, name) is the order of DOC_ID; every fourth workbook has two shares. The target holds the
# same users under other ids, so every owner is found by name. The blobs come from randomblob: no
# document compresses or repeats.
recipe() {
  echo "$(sha256sum "$root/schema/eul4.sql" | cut -d ' ' -f 1) workbooks=$1" \
    "bytes=$document_bytes owners=50 shares=2/4 v2"
}
make_euls() {
  rm -f source.db source.db-journal empty.db stamp
  sqlite3 -bail source.db <"$root/schema/eul4.sql"
  sqlite3 -bail source.db <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) SELECT 100 + i, printf('OWNER%02d', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH,
  DOC_CONTENT_TYPE, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_CREATED_DATE,
  DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM, DOC_DOCUMENT)
SELECT 10000 + i, printf('Workbook %05d', i), 10000 + i, $document_bytes, 0,
  'application/vnd.oracle-disco.wb', 100 + (i - 1) * 50 / $1, 0, 'BENCH', '2004-01-01 00:00:00',
  'BENCH', datetime('2004-01-01', '+' || i || ' minutes'), 7, randomblob($document_bytes)
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1 / 2)
INSERT INTO EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL,
  AP_ELEMENT_STATE, NOTM)
SELECT 100000 + i, 'GD', 100 + i * 7 % 50, 10000 + 4 * ((i + 1) / 2), 1, 0, 0 FROM n;
COMMIT;
SQL
  sqlite3 -bail empty.db <"$root/schema/eul4.sql"
  sqlite3 -bail empty.db "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
    INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME)
    SELECT 300 + i * 7 % 50, printf('OWNER%02d', i) FROM n"
  sync source.db empty.db
}

# Each side is one process under the runner: "$measure LOG PROGRAM ARG...". The shell takes its
# ids as eulcp does: the source's sequence advanced by the whole set in a transaction of its own,
# then every copy in one transaction on the target, the same columns as eulcp's insert.
take_ids() {
  echo "ATTACH 'source.db' AS s;
    UPDATE s.EUL_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + $n WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ';"
}
columns="DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, DOC_CONTENT_TYPE,
  DOC_CREATED_BY, DOC_UPDATED_BY, NOTM, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_DATE,
  DOC_UPDATED_DATE, DOC_DOCUMENT"
now="datetime('now', 'localtime')"
from=bench/x@sqlite:source.db
to=bench/x@sqlite:target.db

eulcp_both() {
  "$measure" "$1" "$eulcp" fromuser=$from touser=$to action=both -all
}
shell_both() {
  "$measure" "$1" sqlite3 -bail target.db "$(take_ids)
    BEGIN;
    INSERT INTO EUL4_DOCUMENTS ($columns)
    SELECT q.NEXT_VALUE - $n + d.DOC_ID - 10001, d.DOC_NAME || '_NEW',
      q.NEXT_VALUE - $n + d.DOC_ID - 10001, d.DOC_LENGTH, d.DOC_BATCH, d.DOC_CONTENT_TYPE,
      d.DOC_CREATED_BY, d.DOC_UPDATED_BY, d.NOTM, t.EU_ID, d.DOC_ELEMENT_STATE, $now, $now,
      d.DOC_DOCUMENT
    FROM s.EUL_SEQUENCES q, s.EUL4_DOCUMENTS d JOIN s.EUL4_EUL_USERS u ON u.EU_ID = d.DOC_EU_ID
      JOIN EUL4_EUL_USERS t ON UPPER(t.EU_USERNAME) = UPPER(u.EU_USERNAME)
    WHERE q.SEQUENCE_NAME = 'EUL4_ID_SEQ' ORDER BY d.DOC_ID;
    COMMIT;"
}
floor_both() {
  "$measure" "$1" "$floor" both source.db target.db
}

# The shell's dump: writefile makes each owner's folder as it writes the first file there, inside
# the timed part as eulcp's own folders are; then openssl's sums, as eulcp's manifest holds them;
# with FLUSH=1 every file and folder is then flushed. The floor flushes its file system at the end,
# as eulcp does.
eulcp_dump() {
  "$measure" "$1" "$eulcp" fromuser=$from action=dump -all file=dump_eulcp
}
# shellcheck disable=SC2016 # the inner shell expands its arguments
shell_dump() {
  "$measure" "$1" sh -c 'sqlite3 -bail source.db "$1" && cd dump_shell &&
    find ./* -name "*.dis" -type f -print0 | xargs -0 openssl dgst -sha256 -r |
    sed "s| \*\./| *|" >SHA256SUMS &&
    { [ "$2" != 1 ] || sync -f .; }' \
    sh "SELECT writefile('dump_shell/' || u.EU_USERNAME || '/' || d.DOC_NAME || '.dis',
    d.DOC_DOCUMENT) FROM EUL4_DOCUMENTS d JOIN EUL4_EUL_USERS u ON u.EU_ID = d.DOC_EU_ID" "$flush"
}
floor_dump() {
  "$measure" "$1" "$floor" dump source.db dump_floor
}

# All load the folder of eulcp's last dump. The shell checks the files against the sums of its
# manifest (folder.sums, made from workbooks.csv before the runs) with openssl's, then inserts
# them with the manifest's columns, which it imports as eulcp reads them.
eulcp_load() {
  "$measure" "$1" "$eulcp" fromuser=$from touser=$to action=load -all file=folder
}
# shellcheck disable=SC2016 # the inner shell expands its arguments
shell_load() {
  "$measure" "$1" sh -c 'find folder -name "*.dis" -type f -print0 |
    xargs -0 openssl dgst -sha256 -r | sort | cmp -s - folder.sums &&
    sqlite3 -bail target.db "$1" "$2"' \
    sh ".import --csv --schema temp folder/workbooks.csv m" "$(take_ids)
    BEGIN;
    INSERT INTO EUL4_DOCUMENTS ($columns)
    SELECT q.NEXT_VALUE - $n + m.rowid - 1, m.name || '_NEW', q.NEXT_VALUE - $n + m.rowid - 1,
      m.bytes, m.batch, m.content_type, m.created_by, m.updated_by, m.notm, t.EU_ID,
      m.element_state, $now, $now, readfile('folder/' || m.file)
    FROM s.EUL_SEQUENCES q, m JOIN EUL4_EUL_USERS t ON UPPER(t.EU_USERNAME) = UPPER(m.owner)
    WHERE q.SEQUENCE_NAME = 'EUL4_ID_SEQ' ORDER BY m.rowid;
    COMMIT;"
}
floor_load() {
  "$measure" "$1" "$floor" load target.db folder
}

# Brings the files to the state that every run starts from (not timed). Nothing either side wrote
# is left for the kernel to write back during the next run.
prepare() {
  case $1 in
    *_dump) rm -rf "dump_${1%_dump}" .dump_eulcp.eulcp-* ;;
    *_one)
      rm -f one.db one.db-journal
      cp one_base.db one.db
      ;;
    *)
      rm -f target.db target.db-journal
      cp empty.db target.db
      ;;
  esac
  sync
}

# The lines of "SHA256 *FILE" that openssl dgst -r writes, of FOLDER's workbooks.csv (no name of the recipe holds a
# comma or a quote, so the fields need no more than their quotes taken off).
manifest_sums() {
  awk -F , 'NR == 1 && ($1 != "file" || $5 != "sha256") { exit 1 }
    NR > 1 { gsub(/"|\r/, ""); print $5 " *" $1 }' "$1/workbooks.csv"
}

fail() {
  echo "bench: $2; the output of $1:" >&2
  cat "$1.log" >&2
  exit 1
}

# After the first run of each side. A copy must hold every source workbook under its new name,
# owned by the target's user of the source owner's name, its document byte for byte.
check() {
  case $1 in
    eulcp_dump)
      [ "$(find dump_eulcp -name '*.dis' -type f | wc -l)" -eq "$n" ] ||
        fail "$1" "dump_eulcp does not hold $n files"
      manifest_sums dump_eulcp >manifest.lines ||
        fail "$1" "dump_eulcp/workbooks.csv lacks the columns file and sha256"
      sort manifest.lines >manifest.sums
      [ "$(wc -l <manifest.sums)" -eq "$n" ] || fail "$1" "workbooks.csv does not hold $n records"
      (cd dump_eulcp && sha256sum -c --quiet ../manifest.sums) ||
        fail "$1" "the files do not match workbooks.csv"
      ;;
    shell_dump | floor_dump)
      # eulcp's files are then the source's documents, as the others wrote them.
      sort "dump_${1%_dump}/SHA256SUMS" | cmp -s - manifest.sums ||
        fail "$1" "eulcp's dump and this one hold other documents"
      ;;
    *)
      copies=$(sqlite3 target.db "ATTACH 'source.db' AS s;
        SELECT (SELECT count(*) FROM EUL4_DOCUMENTS) || ' ' || count(*)
        FROM EUL4_DOCUMENTS c JOIN EUL4_EUL_USERS t ON t.EU_ID = c.DOC_EU_ID
          JOIN s.EUL4_DOCUMENTS d ON c.DOC_NAME = d.DOC_NAME || '_NEW'
          JOIN s.EUL4_EUL_USERS u ON u.EU_ID = d.DOC_EU_ID
        WHERE t.EU_USERNAME = u.EU_USERNAME AND c.DOC_LENGTH = d.DOC_LENGTH
          AND c.DOC_DOCUMENT = d.DOC_DOCUMENT")
      [ "$copies" = "$n $n" ] || fail "$1" "the target holds $copies (all, equal) of $n copies"
      ;;
  esac
}

# Whether this eulcp runs dump -all and load -all, tried on an EUL of one workbook (not timed).
# An answer of the short usage, or of the action's heading and nothing more, is an action it has
# not got: its cases are skipped. Any other failure ends the script.
runs_action() {
  status=0
  "$eulcp" "$@" >probe.log 2>&1 || status=$?
  [ "$status" -eq 0 ] && return 0
  last=$(grep -v '^ *$' probe.log | tail -n 1)
  case $status:$last in
    2:* | *"No action performed" | 1:"Dumping Worksheet" | 1:"Loading Worksheet") return 1 ;;
  esac
  echo "bench: eulcp $* ended with status $status; its output:" >&2
  cat probe.log >&2
  exit 1
}
mkdir -p "$sets/probe"
cd "$sets/probe"
rm -rf probe.db folder
sqlite3 -bail probe.db <"$root/schema/eul4.sql"
sqlite3 -bail probe.db "INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'OWNER00');
  INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_LENGTH, DOC_EU_ID, DOC_DOCUMENT)
  VALUES (10, 'Probe', 1000, 100, randomblob(1000))"
dump_runs=no
load_runs=no
if runs_action fromuser=bench/x@sqlite:probe.db action=dump -all file=folder; then
  dump_runs=yes
  if runs_action fromuser=bench/x@sqlite:probe.db action=load -all file=folder; then
    load_runs=yes
  else
    echo "load -all: skipped, this eulcp answers it with: $last (status $status)"
  fi
else
  echo "dump -all: skipped, this eulcp answers it with: $last (status $status)"
  echo "load -all: skipped, it loads the folder that dump -all writes"
fi

sides="eulcp shell floor"
# One line of the table: CASE, of the results in the current folder. The goal is against the
# faster of the two baselines: the larger of the two ratios.
table=$sets/table
peaks=$sets/peaks
: >"$table"
: >"$peaks"
add_row() {
  awk -v c="$1" -v n="$n" -v b="$document_bytes" -v e="$(median_ms "eulcp_$1.results")" \
    -v s="$(median_ms "shell_$1.results")" -v f="$(median_ms "floor_$1.results")" \
    -v rs="$(median_ratio "$1" shell)" -v rf="$(median_ratio "$1" floor)" \
    -v m="$(peak_mib "eulcp_$1.results")" 'BEGIN {
      r = rs > rf ? rs : rf
      printf "%-5s %7s %8s %9.1f %9.1f %9.1f %6.3f %6.3f %9.1f %s\n", c, n, b, e, s, f, rs, rf, m,
        r <= 1.10 ? "met" : "MISS" }' >>"$table"
  echo "$1 $n $document_bytes $(peak_mib "eulcp_$1.results")" >>"$peaks"
}
skip_row() {
  printf '%-5s %7s %8s  skipped: %s\n' "$1" "$n" "$document_bytes" "$2" >>"$table"
}

for case in $cases; do
  n=${case%x*}
  document_bytes=${case#*x}
  mkdir -p "$sets/$case"
  cd "$sets/$case"
  kib=$((n * (document_bytes + 1000) / 1024))
  if [ ! -f source.db ] || [ ! -f empty.db ] || [ "$(cat stamp 2>/dev/null)" != "$(recipe "$n")" ]; then
    require_free $((4 * kib)) "an EUL of $n workbooks and its copies"
    echo "Making an EUL of $n workbooks of $document_bytes bytes (once; kept in $sets/$case)"
    make_euls "$n"
    recipe "$n" >stamp
  fi
  require_free $((3 * kib)) "the copies of $n workbooks"
  rm -rf ./*.results target.db target.db-journal dump_eulcp dump_shell dump_floor folder
  sqlite3 -bail source.db "UPDATE EUL_SEQUENCES SET NEXT_VALUE = 100000
    WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ'"
  # Every side's first run finds the source in the page cache, as every later run does.
  cat source.db >/dev/null

  echo "Running both -all of $n x $document_bytes bytes $runs times on each side"
  alternate both "$runs"
  add_row both

  if [ "$dump_runs" = yes ]; then
    echo "Running dump -all of $n x $document_bytes bytes $runs times on each side"
    alternate dump "$runs"
    add_row dump
    rm -rf dump_shell dump_floor
    mv dump_eulcp folder
    (cd folder && manifest_sums .) | sed 's| \*| *folder/|' | sort >folder.sums
  else
    skip_row dump "this eulcp does not run it"
  fi

  if [ "$load_runs" = yes ]; then
    echo "Running load -all of $n x $document_bytes bytes $runs times on each side"
    alternate load "$runs"
    add_row load
  else
    skip_row load "this eulcp does not run it"
  fi
  rm -rf target.db folder
done

echo
echo "Sets, $runs runs of each side; wall time: medians; memory: eulcp's peak RSS"
printf '%-5s %7s %8s %9s %9s %9s %6s %6s %9s %s\n' case count bytes "eulcp ms" "shell ms" \
  "floor ms" /shell /floor "peak MiB" "1.10"
cat "$table"
echo "/shell, /floor: the median of eulcp/that side over the runs made in the same turn; the goal"
echo "is against the faster of the two. The shell: both, ATTACH and one INSERT ... SELECT; dump,"
echo "writefile() and openssl dgst; load, openssl dgst and readfile() in one transaction. The"
echo "floor: bench/floor.c. The shell's dump flushes its files:" \
  "$([ "$flush" = 1 ] && echo yes || echo "no (FLUSH=1 has it do so)")."
# Peak memory against the count: the largest count's peak beside the smallest's, per operation.
echo
echo "Peak memory against the count, of the cases of documents up to 50,000 bytes (goal: the"
echo "largest count within 4 MiB of the smallest):"
awk '$3 <= 50000' "$peaks" | sort -k1,1 -k2,2n | awk '
  { if (!($1 in low)) { low[$1] = $4; lown[$1] = $2 } high[$1] = $4; highn[$1] = $2 }
  END { for (op in low) printf "%-5s %7s: %6.1f MiB, %7s: %6.1f MiB, growth %5.1f MiB %s\n",
    op, lown[op], low[op], highn[op], high[op], high[op] - low[op],
    high[op] - low[op] <= 4 ? "met" : "MISS" }'
