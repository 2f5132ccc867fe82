#!/bin/sh
# action=list on embedded EULs of 2,000, 20,000 and 200,000 workbooks (time and peak memory, which
# must not grow with the EUL), and the cost of -verify on a 10,000,000-byte load against the same load
# without it. Usage: bench/admin.sh [BUILD]   (BUILD is build/ by default; everything goes to
# BUILD/bench/). RUNS sets the runs of each case (list: 5, verify: 11); EULCP names another eulcp
# to measure in place of the Release build made here; JOBS the build's parallel jobs (2). Relative
# paths start at the project folder.
set -eu

cd "$(dirname "$0")/.."
document_bytes=10000000
# shellcheck source=bench/common.sh
. bench/common.sh

data=$work/admin
rm -rf "$data"
mkdir -p "$data"
cd "$data"

# An EUL of N workbooks of 1,000 bytes each (the list never reads a document), owned by 50 users,
# with two shares each on average and a few workbooks whose owner is gone.
make_eul() {
  sqlite3 -bail "$1" <"$root/schema/eul4.sql"
  sqlite3 -bail "$1" <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) SELECT i, 'USER_' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)
INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH,
  DOC_CONTENT_TYPE, DOC_DOCUMENT, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_CREATED_DATE,
  DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM)
SELECT 100000 + i, 'Workbook ' || (i * 7919 % $2), 100000 + i, 1000, 0,
  'application/vnd.oracle-disco.wb', randomblob(1000), CASE WHEN i % 997 = 0 THEN 999 ELSE 1 + i % 50 END,
  0, 'BENCH', '2004-01-01 00:00:00', 'BENCH', datetime('2004-01-01', '+' || i || ' minutes'), 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2 * $2)
INSERT INTO EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL)
SELECT i, 'GD', 1 + i % 50, 100000 + 1 + (i * 31 % $2), 0 FROM n;
SQL
  sync "$1"
}

# Runs "$measure LOG PROGRAM ARG..." and appends "WALL_NS MAX_RSS_KIB" to RESULTS.
measure_into() {
  results=$1
  shift
  line=$("$measure" run.log "$@")
  read -r wall rss status <<EOF
$line
EOF
  if [ "$status" -ne 0 ]; then
    echo "bench: $* ended with status $status; its output:" >&2
    cat run.log >&2
    exit 1
  fi
  echo "$wall $rss" >>"$results"
}

list_runs=${RUNS:-5}
sizes="2000 20000 200000"
echo "Making EULs of $sizes workbooks"
for n in $sizes; do make_eul "list$n.db" "$n"; done

echo "Listing each EUL $list_runs times, as a table and as CSV"
for n in $sizes; do
  run=1
  while [ "$run" -le "$list_runs" ]; do
    measure_into "list_table_$n.results" "$eulcp" fromuser=bench/x@sqlite:list$n.db action=list
    if [ "$run" -eq 1 ]; then
      count=$(tail -n 1 run.log)
      [ "$count" = "$n workbooks" ] || {
        echo "bench: the list of $n workbooks ended with \"$count\"" >&2
        exit 1
      }
    fi
    measure_into "list_csv_$n.results" "$eulcp" fromuser=bench/x@sqlite:list$n.db action=list -csv
    run=$((run + 1))
  done
done

verify_runs=${RUNS:-11}
head -c "$document_bytes" /dev/urandom >document.bin
make_single_eul verify.db document.bin

# Each load starts from a fresh copy of the EUL (not timed).
load_once() {
  rm -f load.db load.db-journal
  cp verify.db load.db
  sync load.db
  measure_into "$1" "$eulcp" fromuser=bench/x@sqlite:load.db "workbook=Bench Workbook" \
    toschema=BENCH file=document.bin action=load $2
}

echo "Loading $document_bytes bytes $verify_runs times with and without -verify"
run=1
while [ "$run" -le "$verify_runs" ]; do
  if [ $((run % 2)) -eq 1 ]; then order="plain verify"; else order="verify plain"; fi
  for side in $order; do
    if [ "$side" = verify ]; then
      load_once verify.results -verify
      if [ "$run" -eq 1 ]; then
        grep -q "^Verified $document_bytes bytes of Bench Workbook_NEW\$" run.log || {
          echo "bench: the load with -verify did not verify; its output:" >&2
          cat run.log >&2
          exit 1
        }
      fi
    else
      load_once plain.results ""
    fi
  done
  run=$((run + 1))
done

echo
echo "action=list, $list_runs runs of each; wall time: medians; memory: peak RSS"
printf '%-6s %11s %11s %11s %11s\n' workbooks "table ms" "table MiB" "csv ms" "csv MiB"
for n in $sizes; do
  printf '%-9s %8.1f %11s %11.1f %11s\n' "$n" "$(median_ms "list_table_$n.results")" \
    "$(peak_mib "list_table_$n.results")" "$(median_ms "list_csv_$n.results")" \
    "$(peak_mib "list_csv_$n.results")"
done
floor=$("$measure" floor.log /bin/true | awk '{ printf "%.1f", $2 / 1024 }')
echo "Memory is bounded by SQLite's caches and sorter, which fill up to their limits and then"
echo "spill to temporary files: it does not grow with the number of workbooks past them."
echo "A process that does nothing peaks at $floor MiB under the runner."

limit=$(awk -v n="$document_bytes" 'BEGIN { printf "%.1f", (3.5 * n + 8 * 1048576) / 1048576 }')
ratio=$(paste -d ' ' verify.results plain.results | awk '{ print $1 / $3 }' | median)
echo
echo "Load of $document_bytes bytes, $verify_runs runs of each; wall time: medians; memory: peak RSS"
printf '%-14s %9s %9s\n' "" "ms" "MiB"
printf '%-14s %9.1f %9s\n' "plain load" "$(median_ms plain.results)" "$(peak_mib plain.results)"
printf '%-14s %9.1f %9s\n' "with -verify" "$(median_ms verify.results)" "$(peak_mib verify.results)"
awk -v r="$ratio" -v m="$(peak_mib verify.results)" -v limit="$limit" 'BEGIN {
  printf "ratio %.3f (goal at most 1.5: %s); peak %.1f MiB (goal at most 3.5 x the document + 8 MiB = %s MiB: %s)\n",
    r, r <= 1.5 ? "met" : "MISS", m, limit, m <= limit ? "met" : "MISS" }'
echo "ratio: the median of verify/plain over the pairs of runs made one after the other."
