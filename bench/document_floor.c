/* The floor for a document's dump and load on an embedded EUL: the least a program can do to move
 * the same pieces through SQLite's incremental blob interface. Usage:
 *   document_floor dump EUL NAME FILE   the document of NAME (BENCH's) to FILE, flushed to the disk
 *   document_floor load EUL FILE        FILE as a new row "NAME_NEW" of BENCH, in one transaction
 * A documents table that an index on an expression covers takes no blob writes: the load then
 * binds the document whole, as eulcp must. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The most that one read or write moves in either direction. A document of 600000 bytes goes as
   262144, 262144 and 75712. */
enum { piece = 256 * 1024 };

/* Returns 1 so that a caller can report and hand on the exit status in one statement. A null `db`
   leaves the detail empty, for failures that are not SQLite's. */
static int fail(sqlite3* db, const char* what) {
  fprintf(stderr, "document_floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  return 1;
}

static int dump(sqlite3* db, const char* name, const char* path) {
  sqlite3_stmt* s = NULL;
  if (sqlite3_prepare_v2(db,
                         "SELECT _rowid_ FROM EUL4_DOCUMENTS WHERE UPPER(DOC_NAME) = UPPER(?1) "
                         "AND DOC_EU_ID = 100",
                         -1, &s, NULL) != SQLITE_OK)
    return fail(db, "prepare");
  sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_ROW) return fail(db, "find");
  /* The statement stays on its row until the end, which keeps its read transaction open while the
     blob is read. */
  sqlite3_blob* blob = NULL;
  if (sqlite3_blob_open(db, "main", "EUL4_DOCUMENTS", "DOC_DOCUMENT", sqlite3_column_int64(s, 0),
                        0, &blob) != SQLITE_OK)
    return fail(db, "blob_open");
  FILE* out = fopen(path, "wb");
  if (!out) return fail(NULL, path);
  static unsigned char buffer[piece];
  int n = sqlite3_blob_bytes(blob);
  for (int at = 0; at < n;) {
    int k = n - at < piece ? n - at : piece;
    if (sqlite3_blob_read(blob, buffer, k, at) != SQLITE_OK) return fail(db, "blob_read");
    if (fwrite(buffer, 1, (size_t)k, out) != (size_t)k) return fail(NULL, "write");
    at += k;
  }
  /* The order matters: fsync sees only what fflush has handed to the kernel, and fclose takes the
     descriptor away. */
  if (fflush(out) != 0 || fsync(fileno(out)) != 0 || fclose(out) != 0) return fail(NULL, "flush");
  sqlite3_blob_close(blob);
  sqlite3_finalize(s);
  return 0;
}

/* SQLite refuses to open a blob for writing when its column is a key of an index, or when an index
   on the table has an expression (cid -2). The count of such keys must be 0. If the query cannot
   be prepared, the step yields no row and the answer is no, which selects the whole bind. */
static int takes_blob_writes(sqlite3* db) {
  sqlite3_stmt* s = NULL;
  sqlite3_prepare_v2(db,
                     "SELECT count(*) FROM pragma_index_list('EUL4_DOCUMENTS') l, "
                     "pragma_index_xinfo(l.name) x WHERE x.key AND (x.cid = -2 OR x.name = "
                     "'DOC_DOCUMENT' COLLATE NOCASE)",
                     -1, &s, NULL);
  int ok = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 0;
  sqlite3_finalize(s);
  return ok;
}

static int load(sqlite3* db, const char* path) {
  FILE* in = fopen(path, "rb");
  if (!in) return fail(NULL, path);
  fseek(in, 0, SEEK_END);
  long n = ftell(in);
  fseek(in, 0, SEEK_SET);
  int pieces = takes_blob_writes(db);
  /* IMMEDIATE takes the write lock here, so a locked target fails before the insert is tried. */
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK) return fail(db, "begin");
  sqlite3_stmt* s = NULL;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, "
                         "DOC_LENGTH, DOC_BATCH, DOC_CONTENT_TYPE, DOC_CREATED_BY, DOC_UPDATED_BY, "
                         "NOTM, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_DATE, DOC_UPDATED_DATE, "
                         "DOC_DOCUMENT) VALUES (1000, 'Bench Workbook_NEW', 1000, ?1, 0, "
                         "'application/vnd.oracle-disco.wb', 'BENCH', 'BENCH', 7, 100, 0, "
                         "datetime('now', 'localtime'), datetime('now', 'localtime'), ?2)",
                         -1, &s, NULL) != SQLITE_OK)
    return fail(db, "prepare");
  sqlite3_bind_int64(s, 1, n);
  unsigned char* whole = NULL;
  if (pieces) {
    /* A blob handle cannot change a value's length, so the row is inserted with n zero bytes that
       the loop below overwrites. */
    sqlite3_bind_zeroblob64(s, 2, (sqlite3_uint64)n);
  } else {
    whole = malloc((size_t)n);
    if (!whole || fread(whole, 1, (size_t)n, in) != (size_t)n) return fail(NULL, "read");
    /* SQLITE_STATIC makes no copy: `whole` must live until the statement is done with it, so it is
       freed only after the commit. */
    sqlite3_bind_blob64(s, 2, whole, (sqlite3_uint64)n, SQLITE_STATIC);
  }
  if (sqlite3_step(s) != SQLITE_DONE) return fail(db, "insert");
  if (pieces) {
    sqlite3_blob* blob = NULL;
    if (sqlite3_blob_open(db, "main", "EUL4_DOCUMENTS", "DOC_DOCUMENT",
                          sqlite3_last_insert_rowid(db), 1, &blob) != SQLITE_OK)
      return fail(db, "blob_open");
    static unsigned char buffer[piece];
    for (long at = 0; at < n;) {
      /* The comparison is made in long, and the cast follows only once the rest is known to be
         under one piece. */
      int k = n - at < piece ? (int)(n - at) : piece;
      if (fread(buffer, 1, (size_t)k, in) != (size_t)k) return fail(NULL, "read");
      if (sqlite3_blob_write(blob, buffer, k, (int)at) != SQLITE_OK) return fail(db, "blob_write");
      at += k;
    }
    /* The handle is closed before the COMMIT, so that none of its writes is still under way when
       the transaction ends. */
    sqlite3_blob_close(blob);
  }
  sqlite3_finalize(s);
  if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK) return fail(db, "commit");
  free(whole);
  fclose(in);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  sqlite3* db = NULL;
  /* Without the CREATE flag a mistyped path is an error, not a new empty database. */
  if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK)
    return fail(db, "open");
  /* A dump without its FILE falls through both tests and ends with 2, as an unknown action does. */
  int rc = strcmp(argv[1], "dump") == 0 && argc == 5 ? dump(db, argv[3], argv[4])
           : strcmp(argv[1], "load") == 0            ? load(db, argv[3])
                                                     : 2;
  sqlite3_close(db);
  return rc;
}
