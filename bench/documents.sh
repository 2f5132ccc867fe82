#!/bin/sh
# A single document's dump and load on an embedded EUL at 10 MB and 1 GB, eulcp beside a small C
# program moving the same pieces through SQLite's blob interface (bench/document_floor.c), each
# with its peak memory; then the peak of every action (dump, load, both, their -all forms, with
# -verify where it applies) at 1 GB. Two kinds of EUL: one as schema/eul4.sql makes it, whose
# indexes on expressions keep SQLite from writing a blob in pieces, and one without them.
# Usage: bench/documents.sh [BUILD]. RUNS sets the runs of each side (5); SIZES the document sizes
# in bytes ("10000000 999000000": SQLite's limit of 1,000,000,000 bounds the whole row).
set -eu

cd "$(dirname "$0")/.."
runs=${RUNS:-5}
sizes=${SIZES:-10000000 999000000}
# shellcheck source=bench/common.sh
. bench/common.sh
floor=$work/runner/document_floor

data=$work/documents
rm -rf "$data"
mkdir -p "$data"
cd "$data"
require_free $((4 * 1024 * 1024)) "the 1 GB documents"

make_eul() { # FILE KIND(made|pieces)
  rm -f "$1" "$1-journal"
  sqlite3 -bail "$1" <"$root/schema/eul4.sql"
  if [ "$2" = pieces ]; then
    sqlite3 -bail "$1" "DROP INDEX EUL4_DOC_UPPER_TRIM_NAME_I; DROP INDEX EUL4_DOC_UPPER_NAME_I;"
  fi
  sqlite3 -bail "$1" "INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'BENCH');
    INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_LENGTH, DOC_EU_ID, DOC_DOCUMENT)
    VALUES (10, 'Bench Workbook', 3, 100, x'414243');"
}

# "WALL_NS MAX_RSS_KIB" of one run, appended to RESULTS; a failed run ends the script.
timed() { # RESULTS PROGRAM ARG...
  results=$1
  shift
  read -r wall rss status <<EOT
$("$measure" run.log "$@")
EOT
  if [ "$status" -ne 0 ]; then
    echo "bench: $* ended with status $status:" >&2
    cat run.log >&2
    exit 1
  fi
  echo "$wall $rss" >>"$results"
}

ratio() { paste -d ' ' "$1" "$2" | awk '{ print $1 / $3 }' | median; }

printf '%-6s %-7s %-5s %10s %10s %6s %5s %10s %10s\n' size eul op "eulcp ms" "floor ms" ratio goal \
  "eulcp MiB" "floor MiB"
for bytes in $sizes; do
  head -c "$bytes" /dev/urandom >document.bin
  for kind in made pieces; do
    rm -f ./*.results
    make_eul base.db "$kind"
    cp base.db dump.db
    "$eulcp" fromuser=bench/x@sqlite:dump.db "workbook=Bench Workbook" toschema=BENCH \
      file=document.bin action=load >/dev/null
    run=1
    while [ "$run" -le "$runs" ]; do
      for side in eulcp floor; do
        rm -f out.bin
        if [ $side = eulcp ]; then
          timed eulcp_dump.results "$eulcp" fromuser=bench/x@sqlite:dump.db \
            "workbook=Bench Workbook_NEW" toschema=BENCH file=out.bin action=dump
        else
          timed floor_dump.results "$floor" dump dump.db "Bench Workbook_NEW" out.bin
        fi
        [ "$run" -gt 1 ] || cmp -s out.bin document.bin || {
          echo "bench: the $side dump differs" >&2
          exit 1
        }
        cp base.db load.db
        sync load.db
        if [ $side = eulcp ]; then
          timed eulcp_load.results "$eulcp" fromuser=bench/x@sqlite:load.db \
            "workbook=Bench Workbook" toschema=BENCH file=document.bin action=load
        else
          timed floor_load.results "$floor" load load.db document.bin
        fi
      done
      run=$((run + 1))
    done
    for op in dump load; do
      awk -v size="$bytes" -v kind="$kind" -v op="$op" -v e="$(median_ms "eulcp_$op.results")" \
        -v f="$(median_ms "floor_$op.results")" -v r="$(ratio "eulcp_$op.results" "floor_$op.results")" \
        -v em="$(peak_mib "eulcp_$op.results")" -v fm="$(peak_mib "floor_$op.results")" 'BEGIN {
          printf "%-6s %-7s %-5s %10.1f %10.1f %6.3f %5s %10.1f %10.1f\n", size / 1e6 "MB", kind,
            op, e, f, r, r <= 1.10 ? "met" : "MISS", em, fm }'
    done
    rm -f dump.db load.db out.bin
  done
done

# Every action's peak at the largest size, on an EUL that takes pieces and on one as made.
bytes=$(echo "$sizes" | awk '{ print $NF }')
head -c "$bytes" /dev/urandom >document.bin
echo
echo "Peak memory of each action, document of $bytes bytes (goal: under 32 MiB)"
for kind in pieces made; do
  for f in a b c d; do make_eul "$f.db" "$kind"; done
  peak() { # WHAT ARG...
    what=$1
    shift
    rm -f peak.results
    timed peak.results "$eulcp" "$@"
    awk -v k="$kind" -v w="$what" '{ printf "  %-7s %-22s %8.1f MiB %s\n", k, w, $2 / 1024,
      $2 / 1024 < 32 ? "met" : "MISS" }' peak.results
  }
  peak "load -verify" fromuser=bench/x@sqlite:a.db "workbook=Bench Workbook" toschema=BENCH \
    file=document.bin action=load -verify
  peak "dump" fromuser=bench/x@sqlite:a.db "workbook=Bench Workbook_NEW" toschema=BENCH \
    file=out.bin action=dump
  rm -f out.bin
  peak "both -verify" fromuser=bench/x@sqlite:a.db touser=bench/x@sqlite:b.db \
    "workbook=Bench Workbook_NEW" toschema=BENCH file=both.bin action=both -verify
  rm -f both.bin b.db
  peak "dump -all" fromuser=bench/x@sqlite:a.db "workbook=Bench Workbook_NEW" file=set \
    action=dump -all
  peak "load -all -verify" fromuser=bench/x@sqlite:c.db file=set action=load -all -replace -verify
  rm -rf set c.db
  peak "both -all -verify" fromuser=bench/x@sqlite:a.db touser=bench/x@sqlite:d.db \
    "workbook=Bench Workbook_NEW" action=both -all -replace -verify
  rm -f a.db d.db
done
rm -f document.bin
echo "ratio: the median of eulcp/floor over the pairs of runs made one after the other; goal 1.10."
