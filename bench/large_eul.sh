# The large case, read by bench/run.sh after its own: dump and load of one workbook of 50,000 bytes
# in an EUL of 20,000 such workbooks (about 1 GB) made from schema/, eulcp beside the sqlite3 shell
# doing the same lookups once on the same file. The EUL is made once and kept in BUILD/bench/large/
# for as long as schema/eul4.sql and the recipe below stay the same. LARGE_RUNS sets the number of
# runs of each side (21). Uses bench/common.sh.

workbooks=20000
workbook_bytes=50000
large_runs=${LARGE_RUNS:-21}
large=$work/large
mkdir -p "$large"
cd "$large"

# Owners, names, ids and privileges spread as in a real EUL; the workbook the runs copy sits in the
# middle. The blobs come from SQLite's randomblob, so no document compresses or repeats.
recipe="workbooks=$workbooks bytes=$workbook_bytes owners=50 privileges=2"
stamp="$(sha256sum "$root/schema/eul4.sql" | cut -d ' ' -f 1) $recipe"
if [ ! -f eul.db ] || [ "$(cat eul.stamp 2>/dev/null)" != "$stamp" ]; then
  require_free $((3 * 1024 * 1024)) "the large case"
  echo "Making an EUL of $workbooks workbooks of $workbook_bytes bytes (once; kept in $large)"
  rm -f eul.db eul.db-journal eul.stamp
  sqlite3 -bail eul.db <"$root/schema/eul4.sql"
  sqlite3 -bail eul.db <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) SELECT 100 + i, printf('OWNER%02d', i) FROM n;
UPDATE EUL4_EUL_USERS SET EU_USERNAME = 'BENCH' WHERE EU_ID = 125;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $workbooks)
INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH,
  DOC_CONTENT_TYPE, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_CREATED_DATE,
  DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM, DOC_DOCUMENT)
SELECT 10000 + i, printf('Workbook %05d', i), 10000 + i, $workbook_bytes, 0,
  'application/vnd.oracle-disco.wb', 100 + i % 50, 0, 'BENCH', '2004-01-01 00:00:00', 'BENCH',
  '2004-01-01 00:00:00', 7, randomblob($workbook_bytes)
FROM n;
UPDATE EUL4_DOCUMENTS SET DOC_NAME = 'Bench Workbook', DOC_EU_ID = 125
  WHERE DOC_ID = 10000 + $workbooks / 2;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2 * $workbooks)
INSERT INTO EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL,
  AP_ELEMENT_STATE, NOTM)
SELECT 100000 + i, 'GD', 100 + i % 50, 10000 + (i + 1) / 2, 1, 0, 0 FROM n;
UPDATE EUL_SEQUENCES SET NEXT_VALUE = 100000 WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ';
COMMIT;
SQL
  echo "$stamp" >eul.stamp
fi
sqlite3 eul.db "SELECT writefile('document.bin', DOC_DOCUMENT) FROM EUL4_DOCUMENTS
  WHERE DOC_NAME = 'Bench Workbook'" >/dev/null
sync eul.db document.bin

eulcp_large_dump() {
  "$measure" "$1" "$eulcp" fromuser=bench/x@sqlite:eul.db "workbook=Bench Workbook" \
    toschema=BENCH file=dump_eulcp.bin action=dump
}
shell_large_dump() {
  "$measure" "$1" sqlite3 eul.db "SELECT writefile('dump_shell.bin', DOC_DOCUMENT)
    FROM EUL4_DOCUMENTS WHERE UPPER(DOC_NAME) = UPPER('Bench Workbook') AND DOC_EU_ID =
    (SELECT EU_ID FROM EUL4_EUL_USERS WHERE upper(EU_USERNAME) = upper('BENCH'))"
}
eulcp_large_load() {
  "$measure" "$1" "$eulcp" fromuser=bench/x@sqlite:eul.db "workbook=Bench Workbook" \
    toschema=BENCH file=document.bin action=load
}
# As eulcp does: the sequence advanced in a transaction of its own, then the row, its columns
# taken from the source workbook and its owner looked up by name.
shell_large_load() {
  "$measure" "$1" sqlite3 eul.db "UPDATE EUL_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + 1
    WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ';
    INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH,
      DOC_CONTENT_TYPE, DOC_CREATED_BY, DOC_UPDATED_BY, NOTM, DOC_EU_ID, DOC_ELEMENT_STATE,
      DOC_CREATED_DATE, DOC_UPDATED_DATE, DOC_DOCUMENT)
    SELECT s.NEXT_VALUE - 1, d.DOC_NAME || '_NEW', s.NEXT_VALUE - 1, $workbook_bytes, d.DOC_BATCH,
      d.DOC_CONTENT_TYPE, d.DOC_CREATED_BY, d.DOC_UPDATED_BY, d.NOTM,
      (SELECT EU_ID FROM EUL4_EUL_USERS WHERE UPPER(EU_USERNAME) = UPPER('BENCH')),
      d.DOC_ELEMENT_STATE, datetime('now', 'localtime'), datetime('now', 'localtime'),
      readfile('document.bin')
    FROM EUL4_DOCUMENTS d, EUL_SEQUENCES s
    WHERE UPPER(d.DOC_NAME) = UPPER('Bench Workbook') AND s.SEQUENCE_NAME = 'EUL4_ID_SEQ'"
}

# Every load run starts from the EUL as it was made: the copy of the run before is taken out
# again (not timed), so the file does not grow from run to run.
undo_copy() {
  sqlite3 -bail eul.db "DELETE FROM EUL4_DOCUMENTS WHERE DOC_NAME = 'Bench Workbook_NEW';
    UPDATE EUL_SEQUENCES SET NEXT_VALUE = 100000 WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ'"
  sync eul.db
}
prepare() {
  case $1 in
    *_dump) rm -f dump_eulcp.bin dump_shell.bin ;;
    *_load) undo_copy ;;
  esac
}
check() {
  case $1 in
    *_dump) copy=dump_${1%_large_dump}.bin ;;
    *_load)
      copy=check.bin
      rm -f "$copy"
      sqlite3 eul.db "SELECT writefile('check.bin', DOC_DOCUMENT) FROM EUL4_DOCUMENTS
        WHERE DOC_NAME = 'Bench Workbook_NEW' AND DOC_LENGTH = $workbook_bytes" >/dev/null
      ;;
  esac
  if ! cmp -s "$copy" document.bin; then
    echo "bench: $1 did not copy the document; its output:" >&2
    cat "$1.log" >&2
    exit 1
  fi
}

rm -f ./*.results
for operation in large_dump large_load; do
  echo "Running ${operation#large_} in the large EUL $large_runs times on each side"
  alternate "$operation" "$large_runs"
done
undo_copy

echo
echo "EUL of $workbooks workbooks of $workbook_bytes bytes ($(du -m eul.db | cut -f 1) MB)," \
  "$large_runs runs of each side; wall time: medians"
printf '%-5s %9s %9s %6s %5s\n' "" "eulcp ms" "shell ms" ratio goal
for operation in dump load; do
  awk -v op="$operation" -v e="$(median_ms "eulcp_large_$operation.results")" \
    -v s="$(median_ms "shell_large_$operation.results")" -v r="$(median_ratio "large_$operation")" 'BEGIN {
      printf "%-5s %9.2f %9.2f %6.3f %5s\n", op, e, s, r, r <= 1.10 ? "met" : "MISS" }'
done
echo "ratio: the median of eulcp/shell over the pairs of runs made one after the other."
echo "Goal: ratio at most 1.10."
