#!/bin/sh
# Whole-process dump and load of a 10,000,000-byte workbook on an embedded EUL, eulcp beside the
# sqlite3 shell doing the same blob I/O. Usage: bench/run.sh [BUILD]   (BUILD is build/ by default;
# everything goes to BUILD/bench/). RUNS sets the number of runs of each side (11); EULCP names
# another eulcp to measure in place of the Release build made here. Relative paths start at the
# project folder. Then the large case of bench/large_eul.sh, an EUL of about 1 GB (LARGE=0 leaves
# it out).
set -eu

cd "$(dirname "$0")/.."
runs=${RUNS:-11}
document_bytes=10000000
# shellcheck source=bench/common.sh
. bench/common.sh

data=$work/data
rm -rf "$data"
mkdir -p "$data"
# Every path below is relative to the data folder, so no SQL text carries a path from outside.
cd "$data"

head -c "$document_bytes" /dev/urandom >document.bin
make_single_eul eul.db document.bin

# Each side runs as a process of its own under the runner: "$measure LOG PROGRAM ARG...".
eulcp_dump() {
  "$measure" "$1" "$eulcp" fromuser=bench/x@sqlite:eul.db "workbook=Bench Workbook" \
    toschema=BENCH file=dump_eulcp.bin action=dump
}
# The same dump with its flushes to the disk made no-ops, for what they cost.
eulcp_unflushed() {
  LD_PRELOAD=$work/runner/libno_flush.so "$measure" "$1" "$eulcp" \
    fromuser=bench/x@sqlite:eul.db "workbook=Bench Workbook" toschema=BENCH \
    file=dump_eulcp.bin action=dump
}
shell_unflushed() {
  shell_dump "$1"
}
shell_dump() {
  "$measure" "$1" sqlite3 eul.db "SELECT writefile('dump_shell.bin', DOC_DOCUMENT)
    FROM EUL4_DOCUMENTS WHERE UPPER(DOC_NAME) = UPPER('Bench Workbook') AND DOC_EU_ID = 100"
}
eulcp_load() {
  "$measure" "$1" "$eulcp" fromuser=bench/x@sqlite:load.db "workbook=Bench Workbook" \
    toschema=BENCH file=document.bin action=load
}
# The shell takes its id from the EUL's sequence inside the load's transaction, as eulcp does.
shell_load() {
  "$measure" "$1" sqlite3 load.db "BEGIN; INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME,
    DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, DOC_CONTENT_TYPE, DOC_CREATED_BY, DOC_UPDATED_BY,
    NOTM, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_DATE, DOC_UPDATED_DATE, DOC_DOCUMENT)
    VALUES ((SELECT NEXT_VALUE FROM EUL_SEQUENCES WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ'),
    'Bench Workbook_NEW', 1000, length(readfile('document.bin')), 0,
    'application/vnd.oracle-disco.wb', 'BENCH', 'BENCH', 7, 100, 0, datetime('now', 'localtime'),
    datetime('now', 'localtime'), readfile('document.bin'));
    UPDATE EUL_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + 1 WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ';
    COMMIT;"
}
# The floor: bench/floor.c, the file read and inserted with its id in one transaction.
floor_load() {
  "$measure" "$1" "$work/runner/floor" one load.db document.bin
}

# Brings the files to the state that every run of an operation starts from (not timed).
prepare() {
  case $1 in
    *_dump | *_unflushed) rm -f dump_eulcp.bin dump_shell.bin ;;
    *_load)
      rm -f load.db load.db-journal
      cp eul.db load.db
      # Else the first commit of the run would also pay for writing out the fresh copy.
      sync load.db
      ;;
  esac
}

# After the first run of each side: the dumped file, or the inserted row, holds the document.
check() {
  case $1 in
    *_dump) copy=dump_${1%_dump}.bin ;;
    *_unflushed) copy=dump_${1%_unflushed}.bin ;;
    *_load)
      copy=check.bin
      rm -f "$copy"
      sqlite3 load.db "SELECT writefile('check.bin', DOC_DOCUMENT) FROM EUL4_DOCUMENTS
        WHERE DOC_NAME = 'Bench Workbook_NEW' AND DOC_LENGTH = $document_bytes" >/dev/null
      ;;
  esac
  if ! cmp -s "$copy" document.bin; then
    echo "bench: $1 did not copy the document; its output:" >&2
    cat "$1.log" >&2
    exit 1
  fi
}

for operation in dump load unflushed; do
  echo "Running $operation $runs times on each side"
  alternate "$operation" "$runs"
done
floor=$("$measure" floor.log /bin/true | awk '{ printf "%.1f", $2 / 1024 }')
limit=$(awk -v n="$document_bytes" 'BEGIN { printf "%.1f", (2.5 * n + 8 * 1048576) / 1048576 }')

echo
echo "Document of $document_bytes bytes, $runs runs of each side; wall time: medians; memory: peak RSS"
printf '%-5s %9s %9s %6s %5s %11s %11s %7s\n' "" "eulcp ms" "shell ms" ratio goal \
  "eulcp MiB" "shell MiB" goal
for operation in dump load; do
  awk -v op="$operation" -v e="$(median_ms "eulcp_$operation.results")" -v s="$(median_ms "shell_$operation.results")" \
    -v r="$(median_ratio "$operation")" -v em="$(peak_mib "eulcp_$operation.results")" \
    -v sm="$(peak_mib "shell_$operation.results")" -v limit="$limit" 'BEGIN {
      printf "%-5s %9.2f %9.2f %6.3f %5s %11.1f %11.1f %7s\n", op, e, s, r,
        r <= 1.10 ? "met" : "MISS", em, sm, em <= limit ? "met" : "MISS" }'
done
awk -v e="$(median_ms eulcp_unflushed.results)" -v s="$(median_ms shell_unflushed.results)" \
  -v r="$(median_ratio unflushed)" 'BEGIN {
    printf "%-5s %9.2f %9.2f %6.3f   (the dump with its flushes to the disk made no-ops)\n",
      "dump*", e, s, r }'
echo "ratio: the median of eulcp/shell over the pairs of runs made one after the other."
echo "Goals: ratio at most 1.10; eulcp's peak at most 2.5 x the document + 8 MiB = $limit MiB."
echo "A process that does nothing peaks at $floor MiB under the runner."


# A single load of a small workbook, where the fixed costs of a run show: eulcp beside the shell
# and the floor, each taking its id inside the load's transaction.
document_bytes=5000
mkdir -p small
cd small
head -c "$document_bytes" /dev/urandom >document.bin
make_single_eul eul.db document.bin
sides="eulcp shell floor"
echo "Running a load of $document_bytes bytes $runs times on each side"
alternate load "$runs"
awk -v e="$(median_ms eulcp_load.results)" -v s="$(median_ms shell_load.results)" \
  -v f="$(median_ms floor_load.results)" -v rs="$(median_ratio load shell)" \
  -v rf="$(median_ratio load floor)" 'BEGIN {
    printf "load of 5000 bytes: eulcp %.2f ms, shell %.2f ms, floor %.2f ms; eulcp/shell %.3f %s," \
      " eulcp/floor %.3f\n", e, s, f, rs, rs <= 1.10 ? "met" : "MISS", rf }'
cd ..

if [ "${LARGE:-1}" != 0 ]; then
  echo
  # shellcheck source=bench/large_eul.sh
  . "$root/bench/large_eul.sh"
fi
