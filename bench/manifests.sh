#!/bin/sh
# The memory of action=load -all over a folder whose workbooks.csv its author made to cost a
# reader memory: sparse files that take almost nothing on the disk and read as gigabytes of NULs.
# eulcp's peak memory must stay under 64 MiB in each case, and every run must end with exit 1 and
# its message. Then manifests dense with records: a workbooks.csv of about 1 GiB of short records
# (some 9 million), and a shares.csv of about 1 GiB of shares of one workbook, each read and checked
# whole before the load stops at the first file, which is missing. Usage: bench/manifests.sh [BUILD]
# (BUILD is build/ by default; everything goes to BUILD/bench/manifests/). DENSE_BYTES sets the
# size of the dense manifests (1073676288); EULCP names another eulcp to measure in place of the
# Release build made here; JOBS the build's parallel jobs (2).
set -eu

cd "$(dirname "$0")/.."
# shellcheck source=bench/common.sh
. bench/common.sh

folders=$work/manifests
rm -rf "$folders"
mkdir -p "$folders"
cd "$folders"
limit_mib=64
sha=$(printf '%064d' 0)
header="file,owner,name,bytes,sha256,id,developer_key,description,batch,content_type,element_state,created_by,created_date,updated_by,updated_date,notm"

sqlite3 -bail target.db <"$root/schema/eul4.sql"
sqlite3 -bail target.db "INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'SCOTT')"

# FOLDER with a workbooks.csv of HEADER and then a hole up to SIZE bytes.
sparse_after_header() {
  mkdir "$1"
  printf '%s\r\n' "$header" >"$1/workbooks.csv"
  truncate -s "$2" "$1/workbooks.csv"
}

# 2 GiB: refused by its size.
sparse_after_header over_a_gib 2147483648
# Just under 1 GiB, one line: a record that never ends.
sparse_after_header one_long_line $((1073741824 - 1))
# Just under 1 GiB of records of 64 KiB, each a distinct file whose description is a hole: the
# whole manifest is read and checked, record by record.
mkdir many_records
perl -e '
  my ($path, $header, $sha) = @ARGV;
  open(my $f, ">", $path) or die "$path: $!";
  binmode $f;
  print $f "$header\r\n";
  my ($at, $record, $end) = (tell($f), 65536, "\",,,,,,,,\r\n");
  for (my $i = 1; $at + $record < 1073741824; $i++, $at += $record) {
    seek($f, $at, 0);
    print $f "SCOTT/$i.dis,SCOTT,Workbook $i,1,$sha,,,\"";
    seek($f, $at + $record - length($end), 0);
    print $f $end;
  }
' many_records/workbooks.csv "$header" "$sha"

# Dense: records as short as a manifest's rules let them be.
dense_bytes=${DENSE_BYTES:-1073676288}
require_free $((2 * dense_bytes / 1024 + 1048576)) "the dense manifests"
mkdir dense_workbooks dense_shares
# FILE of HEADER, then records made from the sprintf format RECORD of their number, from 1, for as
# long as they fit in SIZE bytes.
dense_manifest() {
  perl -e '
    my ($path, $header, $record, $size) = @ARGV;
    open(my $f, ">", $path) or die "$path: $!";
    binmode $f;
    print $f "$header\r\n";
    my ($at, $i) = (length($header) + 2, 1);
    while (1) {
      my $r = sprintf($record, $i++) . "\r\n";
      last if $at + length($r) > $size;
      print $f $r;
      $at += length($r);
    }
  ' "$@"
}
dense_manifest dense_workbooks/workbooks.csv "file,owner,name,bytes,sha256" \
  "SCOTT/%1\$d.dis,SCOTT,%1\$d,1,$sha" "$dense_bytes"
printf 'file,owner,name,bytes,sha256\r\nSCOTT/1.dis,SCOTT,1,1,%s\r\n' "$sha" \
  >dense_shares/workbooks.csv
dense_manifest dense_shares/shares.csv "file,grantee,ap_type,priv_level" "SCOTT/1.dis,G%d,GD,1" \
  "$dense_bytes"

failed=0
report() {
  # NAME EXPECTED [MANIFEST]
  result=$("$measure" "$1.log" "$eulcp" fromuser=bench/x@sqlite:target.db action=load -all "file=$1")
  read -r wall rss status <<EOT
$result
EOT
  size=$(stat -c %s "$1/${3:-workbooks.csv}")
  disk=$(du -k "$1/${3:-workbooks.csv}" | cut -f 1)
  said=$(sed -n '/^Loading Worksheet/,$p' "$1.log" | sed -n 3p)
  printf '%-14s %11s bytes (%6s KiB on disk): exit %s, %6.1f MiB peak, %6.0f ms: %s\n' \
    "$1" "$size" "$disk" "$status" "$(echo "$rss" | awk '{ printf "%.1f", $1 / 1024 }')" \
    "$(echo "$wall" | awk '{ print $1 / 1e6 }')" "$said"
  if [ "$status" -ne 1 ] || [ "$said" != "$2" ]; then
    echo "  expected exit 1 and: $2"
    failed=1
  fi
  if [ "$rss" -gt $((limit_mib * 1024)) ]; then
    echo "  over the goal of $limit_mib MiB"
    failed=1
  fi
}

report over_a_gib "workbooks.csv is larger than 1073741824 bytes"
report one_long_line "workbooks.csv line 2: a record is longer than 1048576 bytes"
report many_records "The record of SCOTT/1.dis in workbooks.csv holds a text longer than its column"
report dense_workbooks "unable to open dense_workbooks/SCOTT/1.dis"
report dense_shares "unable to open dense_shares/SCOTT/1.dis" shares.csv
exit $failed
