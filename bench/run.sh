#!/bin/sh
# Whole-process dump and load of a 10,000,000-byte workbook on an embedded EUL, eulcp beside the
# sqlite3 shell doing the same blob I/O. Usage: bench/run.sh [BUILD]   (BUILD is build/ by default;
# everything goes to BUILD/bench/). RUNS sets the number of runs of each side (11); EULCP names
# another eulcp to measure in place of the Release build made here. Relative paths start at the
# project folder. Then the large case of bench/large_eul.sh, an EUL of about 1 GB (LARGE=0 leaves
# it out).
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
case $build in
  /*) ;;
  *) build=$root/$build ;;
esac
runs=${RUNS:-11}
document_bytes=10000000
work=$build/bench

command -v sqlite3 >/dev/null || {
  echo "bench: the sqlite3 shell is missing; run make deps first" >&2
  exit 1
}

# A Release build of its own, whatever type the build tree has, and the process runner.
eulcp=${EULCP:-}
if [ -z "$eulcp" ]; then
  echo "Building a Release eulcp in $work/release"
  cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DEULCP_WERROR=ON \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$work/release" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  eulcp=$work/release/eulcp
fi
case $eulcp in
  /*) ;;
  *) eulcp=$root/$eulcp ;;
esac
cmake -S "$root/bench" -B "$work/runner" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/runner" >/dev/null
measure=$work/runner/measure_process
echo "Measuring $eulcp"

data=$work/data
rm -rf "$data"
mkdir -p "$data"
# Every path below is relative to the data folder, so no SQL text carries a path from outside.
cd "$data"

head -c "$document_bytes" /dev/urandom >document.bin
# Numbers other than 0 and 1 take room in SQLite's record, as ids do in a real EUL, so reading a
# column stored behind the document costs here what it costs there.
sqlite3 -bail eul.db <"$root/schema/eul4.sql"
sqlite3 -bail eul.db <<'SQL'
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'BENCH');
INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH,
  DOC_CONTENT_TYPE, DOC_DOCUMENT, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_CREATED_DATE,
  DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM)
VALUES (10, 'Bench Workbook', '10', 10000000, 0, 'application/vnd.oracle-disco.wb',
  readfile('document.bin'), 100, 0, 'BENCH', '2004-01-01 00:00:00', 'BENCH', '2004-01-01 00:00:00', 7);
SQL
sync document.bin eul.db

# Each side runs as a process of its own under the runner: "$measure LOG PROGRAM ARG...".
eulcp_dump() {
  "$measure" "$1" "$eulcp" fromuser=bench/x@sqlite:eul.db "workbook=Bench Workbook" \
    toschema=BENCH file=dump_eulcp.bin action=dump
}
shell_dump() {
  "$measure" "$1" sqlite3 eul.db "SELECT writefile('dump_shell.bin', DOC_DOCUMENT)
    FROM EUL4_DOCUMENTS WHERE UPPER(DOC_NAME) = UPPER('Bench Workbook') AND DOC_EU_ID = 100"
}
eulcp_load() {
  "$measure" "$1" "$eulcp" fromuser=bench/x@sqlite:load.db "workbook=Bench Workbook" \
    toschema=BENCH file=document.bin action=load
}
shell_load() {
  "$measure" "$1" sqlite3 load.db "INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME,
    DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, DOC_CONTENT_TYPE, DOC_CREATED_BY, DOC_UPDATED_BY,
    NOTM, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_DATE, DOC_UPDATED_DATE, DOC_DOCUMENT)
    VALUES (1000, 'Bench Workbook_NEW', 1000, 10000000, 0, 'application/vnd.oracle-disco.wb',
    'BENCH', 'BENCH', 7, 100, 0, datetime('now', 'localtime'), datetime('now', 'localtime'),
    readfile('document.bin'))"
}

# Brings the files to the state that every run of an operation starts from (not timed).
prepare() {
  case $1 in
    *_dump) rm -f dump_eulcp.bin dump_shell.bin ;;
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
    *_load)
      copy=check.bin
      rm -f "$copy"
      sqlite3 load.db "SELECT writefile('check.bin', DOC_DOCUMENT) FROM EUL4_DOCUMENTS
        WHERE DOC_NAME = 'Bench Workbook_NEW' AND DOC_LENGTH = 10000000" >/dev/null
      ;;
  esac
  if ! cmp -s "$copy" document.bin; then
    echo "bench: $1 did not copy the document; its output:" >&2
    cat "$1.log" >&2
    exit 1
  fi
}

# Runs one side once and appends "WALL_NS MAX_RSS_KIB" to its results file.
measure_once() {
  prepare "$1"
  result=$("$1" "$1.log")
  read -r wall rss status <<EOF
$result
EOF
  if [ "$status" -ne 0 ]; then
    echo "bench: $1 ended with status $status; its output:" >&2
    cat "$1.log" >&2
    exit 1
  fi
  echo "$wall $rss" >>"$1.results"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
median_ms() {
  awk '{ print $1 / 1e6 }' "$1.results" | median
}
# Runs n of both sides sat side by side, so each ratio compares runs made under the same load.
median_ratio() {
  paste -d ' ' "eulcp_$1.results" "shell_$1.results" | awk '{ print $1 / $3 }' | median
}
peak_mib() {
  awk 'BEGIN { p = 0 } $2 > p { p = $2 } END { printf "%.1f", p / 1024 }' "$1.results"
}

# The two sides take turns and change places every run, so that drift hits both alike.
for operation in dump load; do
  echo "Running $operation $runs times on each side"
  run=1
  while [ "$run" -le "$runs" ]; do
    if [ $((run % 2)) -eq 1 ]; then order="eulcp shell"; else order="shell eulcp"; fi
    for side in $order; do
      measure_once "${side}_$operation"
      if [ "$run" -eq 1 ]; then check "${side}_$operation"; fi
    done
    run=$((run + 1))
  done
done

floor=$("$measure" floor.log /bin/true | awk '{ printf "%.1f", $2 / 1024 }')
limit=$(awk -v n="$document_bytes" 'BEGIN { printf "%.1f", (2.5 * n + 8 * 1048576) / 1048576 }')

echo
echo "Document of $document_bytes bytes, $runs runs of each side; wall time: medians; memory: peak RSS"
printf '%-5s %9s %9s %6s %5s %11s %11s %7s\n' "" "eulcp ms" "shell ms" ratio goal \
  "eulcp MiB" "shell MiB" goal
for operation in dump load; do
  awk -v op="$operation" -v e="$(median_ms "eulcp_$operation")" -v s="$(median_ms "shell_$operation")" \
    -v r="$(median_ratio "$operation")" -v em="$(peak_mib "eulcp_$operation")" \
    -v sm="$(peak_mib "shell_$operation")" -v limit="$limit" 'BEGIN {
      printf "%-5s %9.2f %9.2f %6.3f %5s %11.1f %11.1f %7s\n", op, e, s, r,
        r <= 1.10 ? "met" : "MISS", em, sm, em <= limit ? "met" : "MISS" }'
done
echo "ratio: the median of eulcp/shell over the pairs of runs made one after the other."
echo "Goals: ratio at most 1.10; eulcp's peak at most 2.5 x the document + 8 MiB = $limit MiB."
echo "A process that does nothing peaks at $floor MiB under the runner."

if [ "${LARGE:-1}" != 0 ]; then
  echo
  # shellcheck source=bench/large_eul.sh
  . "$root/bench/large_eul.sh"
fi
