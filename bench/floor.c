/* The floor of the sets' benchmark: the least work a program can do for each case, in plain C on
 * the same libraries eulcp uses (SQLite, libcrypto's SHA-256), with no checks beyond the sums.
 *
 *   floor dump SOURCE FOLDER    every workbook's document read through one blob handle moved
 *                               from row to row, hashed, written to FOLDER/OWNER/NAME.dis; the
 *                               sums into FOLDER/SHA256SUMS; then the file system flushed.
 *   floor load TARGET FOLDER    every file of FOLDER/workbooks.csv read, hashed and checked
 *                               against its record, inserted in one transaction, the ids taken
 *                               from the target's sequence in a transaction of their own.
 *   floor both SOURCE TARGET    ATTACH and one INSERT ... SELECT, the ids taken as above.
 *   floor one TARGET FILE       one document inserted with its id, in one transaction.
 *
 * Exit status 0, or 1 with a line on standard error. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <openssl/sha.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The columns that every copy fills, as eulcp's insert does. */
#define INSERT_COLUMNS                                                                       \
  "INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, " \
  "DOC_CONTENT_TYPE, DOC_CREATED_BY, DOC_UPDATED_BY, NOTM, DOC_EU_ID, DOC_ELEMENT_STATE, "   \
  "DOC_CREATED_DATE, DOC_UPDATED_DATE, DOC_DOCUMENT) "

/* With a connection the detail is SQLite's message; with NULL it is errno's, so nothing that may
   change errno should come between the failed call and this one. */
static int fail(const char* what, sqlite3* db) {
  fprintf(stderr, "floor: %s: %s\n", what, db != NULL ? sqlite3_errmsg(db) : strerror(errno));
  return 1;
}

/* `out` needs 65 bytes: two digits for each of the 32 bytes and the zero that the last sprintf
   leaves. The padding in the format keeps a byte of 10 as "0a", so every pair stays at its offset. */
static void hex(const unsigned char* digest, char* out) {
  for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) sprintf(out + 2 * i, "%02x", digest[i]);
}

/* The text may hold several statements: SQLite runs them in turn and stops at the first that
   fails. The whole text then names the failure. */
static int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, NULL, NULL, NULL) == SQLITE_OK ? 0 : fail(sql, db);
}

/* N ids from the sequence, committed at once as eulcp takes them; the first into *first. */
static int take_ids(sqlite3* db, const char* schema, long n, long* first) {
  char sql[256];
  /* RETURNING sees the row after the update, so n is taken off again. With NEXT_VALUE at 500 and n
     at 3, the row becomes 503 and the result is 500: the caller owns 500 to 502. */
  snprintf(sql, sizeof sql,
           "UPDATE %s.EUL_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + %ld "
           "WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ' RETURNING NEXT_VALUE - %ld",
           schema, n, n);
  sqlite3_stmt* s;
  if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK) return fail("ids", db);
  /* No row means that the schema has no sequence of this name. */
  if (sqlite3_step(s) != SQLITE_ROW) return fail("ids", db);
  *first = (long)sqlite3_column_int64(s, 0);
  /* Finalizing ends the statement and its automatic transaction, so the ids stay taken even if the
     caller's copy fails later. */
  sqlite3_finalize(s);
  return 0;
}

static int dump(const char* source, const char* folder) {
  sqlite3* db;
  if (sqlite3_open_v2(source, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK)
    return fail(source, db);
  /* An existing folder is refused, so the dump starts in an empty one. Everything below it is then
     opened relative to `dir`. */
  if (mkdir(folder, 0700) != 0) return fail(folder, NULL);
  int dir = open(folder, O_DIRECTORY | O_RDONLY);
  if (dir < 0) return fail(folder, NULL);
  int sums = openat(dir, "SHA256SUMS", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FILE* sums_file = sums < 0 ? NULL : fdopen(sums, "w");
  if (sums_file == NULL) return fail("SHA256SUMS", NULL);
  sqlite3_stmt* list;
  /* One transaction spans the list and the blob reads, so that the row ids and the documents come
     from the same state of the database. */
  if (exec(db, "BEGIN") != 0 ||
      sqlite3_prepare_v2(db,
                         "SELECT d.rowid, u.EU_USERNAME, d.DOC_NAME FROM EUL4_DOCUMENTS d "
                         "JOIN EUL4_EUL_USERS u ON u.EU_ID = d.DOC_EU_ID "
                         "ORDER BY u.EU_USERNAME, d.DOC_NAME",
                         -1, &list, NULL) != SQLITE_OK)
    return fail("list", db);
  sqlite3_blob* blob = NULL;
  unsigned char* buffer = NULL;
  size_t room = 0;
  char last_owner[256] = "";
  int rc;
  while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
    sqlite3_int64 row = sqlite3_column_int64(list, 0);
    const char* owner = (const char*)sqlite3_column_text(list, 1);
    const char* name = (const char*)sqlite3_column_text(list, 2);
    /* The first row opens the handle, and later rows only move it, which spares SQLite preparing a
       new one for each document. */
    if (blob == NULL ? sqlite3_blob_open(db, "main", "EUL4_DOCUMENTS", "DOC_DOCUMENT", row, 0,
                                         &blob) != SQLITE_OK
                     : sqlite3_blob_reopen(blob, row) != SQLITE_OK)
      return fail("blob", db);
    size_t n = (size_t)sqlite3_blob_bytes(blob);
    /* The buffer only grows: sizes of 10, 30 and 20 allocate twice. It is freed before the malloc
       because its old bytes need not be copied. */
    if (n > room) {
      free(buffer);
      room = n;
      buffer = malloc(room);
      if (buffer == NULL) return fail("memory", NULL);
    }
    if (sqlite3_blob_read(blob, buffer, (int)n, 0) != SQLITE_OK) return fail("read", db);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    char digest_hex[2 * SHA256_DIGEST_LENGTH + 1];
    SHA256(buffer, n, digest);
    hex(digest, digest_hex);
    /* The list is sorted by owner, so comparing with the previous row is enough to try each folder
       once per run of equal names. */
    if (strcmp(owner, last_owner) != 0) {
      if (mkdirat(dir, owner, 0700) != 0 && errno != EEXIST) return fail(owner, NULL);
      snprintf(last_owner, sizeof last_owner, "%s", owner);
    }
    char path[1024];
    snprintf(path, sizeof path, "%s/%s.dis", owner, name);
    /* O_EXCL makes a second document with the same owner and name stop the dump, where truncating
       would lose the first. */
    int f = openat(dir, path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (f < 0 || write(f, buffer, n) != (ssize_t)n || close(f) != 0) return fail(path, NULL);
    /* The asterisk is sha256sum's mark for binary mode. The paths are relative to the folder, so
       the sums can be checked from inside it. */
    fprintf(sums_file, "%s *%s\n", digest_hex, path);
  }
  /* The loop also ends on an error, and only SQLITE_DONE shows that the list was read to its end. */
  if (rc != SQLITE_DONE) return fail("list", db);
  /* Closing comes first, because the sums still in the stream's buffer must reach the kernel
     before syncfs. That one call covers all the files written, in place of an fsync for each. */
  if (fclose(sums_file) != 0 || syncfs(dir) != 0) return fail(folder, NULL);
  close(dir);
  /* The handle and the statement go before the connection, since sqlite3_close refuses while
     either is open. */
  sqlite3_blob_close(blob);
  sqlite3_finalize(list);
  sqlite3_close(db);
  free(buffer);
  return 0;
}

/* The fields of one CSV record of `line` (its quotes taken off, "" as "), at most `most`. */
static int fields(char* line, char** field, int most) {
  /* Each field is rewritten over its own place in `line`. The text never grows, so `out` cannot
     overtake `in`, and the pointers hold only until `line` is read into again. The record a,"b
     ""c""",d gives a, b "c" and d. */
  int count = 0;
  char* in = line;
  while (count < most) {
    char* out = in;
    field[count++] = out;
    if (*in == '"') {
      ++in;
      for (;;) {
        /* A quote that is never closed ends with the line. */
        if (*in == '\0') break;
        if (*in == '"' && in[1] == '"') {
          *out++ = '"';
          in += 2;
        } else if (*in == '"') {
          ++in;
          break;
        } else {
          *out++ = *in++;
        }
      }
    }
    while (*in != '\0' && *in != ',' && *in != '\r' && *in != '\n') *out++ = *in++;
    /* This is decided before the zero is written, because in an unquoted field `out` stands on the
       separator itself. A comma promises another field, even an empty one: "a," gives two. */
    int end = *in == ',' ? 0 : 1;
    if (*in != '\0') ++in;
    *out = '\0';
    if (end) break;
  }
  return count;
}

static int load(const char* target, const char* folder) {
  char path[4096];
  snprintf(path, sizeof path, "%s/workbooks.csv", folder);
  FILE* manifest = fopen(path, "r");
  if (manifest == NULL) return fail(path, NULL);
  /* The records are counted first, for the ids. */
  long n = -1;
  /* getline allocates and enlarges this buffer. It serves the count, the header and every record,
     and is freed once at the end. */
  char* line = NULL;
  size_t line_room = 0;
  while (getline(&line, &line_room, manifest) > 0) ++n;
  /* Counting from -1 leaves out the header: four lines give three ids. */
  rewind(manifest);
  sqlite3* db;
  if (sqlite3_open(target, &db) != SQLITE_OK) return fail(target, db);
  long id = 0;
  if (take_ids(db, "main", n, &id) != 0) return 1;
  sqlite3_stmt* owner;
  /* Both statements are prepared once and reset for each record. In the insert ?1 stands twice, so
     the new id is also the developer key. */
  sqlite3_stmt* insert;
  if (sqlite3_prepare_v2(db,
                         "SELECT EU_ID FROM EUL4_EUL_USERS WHERE UPPER(EU_USERNAME) = UPPER(?1)",
                         -1, &owner, NULL) != SQLITE_OK ||
      sqlite3_prepare_v2(
          db,
          INSERT_COLUMNS
          "VALUES "
          "(?1, ?2 || '_NEW', ?1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, datetime('now', 'localtime'), "
          "datetime('now', 'localtime'), ?11)",
          -1, &insert, NULL) != SQLITE_OK)
    return fail("prepare", db);
  if (exec(db, "BEGIN") != 0) return 1;
  unsigned char* buffer = NULL;
  size_t room = 0;
  /* After the rewind the header comes round again and is dropped. */
  if (getline(&line, &line_room, manifest) <= 0) return fail("header", NULL);
  while (getline(&line, &line_room, manifest) > 0) {
    /* file,owner,name,bytes,sha256,id,developer_key,description,batch,content_type,
     * element_state,created_by,created_date,updated_by,updated_date,notm */
    char* f[16];
    /* A record with too few fields is refused before any of them is used. */
    if (fields(line, f, 16) != 16) return fail("record", NULL);
    snprintf(path, sizeof path, "%s/%s", folder, f[0]);
    int file = open(path, O_RDONLY);
    struct stat st;
    if (file < 0 || fstat(file, &st) != 0) return fail(path, NULL);
    size_t bytes = (size_t)st.st_size;
    if (bytes > room) {
      free(buffer);
      room = bytes;
      buffer = malloc(room);
      if (buffer == NULL) return fail("memory", NULL);
    }
    if (read(file, buffer, bytes) != (ssize_t)bytes) return fail(path, NULL);
    close(file);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    char digest_hex[2 * SHA256_DIGEST_LENGTH + 1];
    SHA256(buffer, bytes, digest);
    hex(digest, digest_hex);
    /* hex writes lower case and strcmp is exact, so the manifest's sum must be in lower case too.
       Sum and length are both checked before the row is inserted. */
    if (strcmp(digest_hex, f[4]) != 0 || (long)bytes != atol(f[3])) {
      fprintf(stderr, "floor: %s does not match its record\n", path);
      return 1;
    }
    /* The static binds point into `line` and `buffer`, which stay unchanged until the insert has
       been stepped; the next record binds them all anew. */
    sqlite3_bind_text(owner, 1, f[1], -1, SQLITE_STATIC);
    if (sqlite3_step(owner) != SQLITE_ROW) return fail("owner", db);
    sqlite3_int64 eu_id = sqlite3_column_int64(owner, 0);
    /* A statement that has returned a row must be reset before it can be bound again for the next
       record. */
    sqlite3_reset(owner);
    /* Ids follow the manifest's order: with 500 as the first, the second record gets 501. The
       record's own id, developer key, description and dates are not carried over. */
    sqlite3_bind_int64(insert, 1, id++);
    sqlite3_bind_text(insert, 2, f[2], -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 3, (sqlite3_int64)bytes);
    sqlite3_bind_int64(insert, 4, atol(f[8]));
    sqlite3_bind_text(insert, 5, f[9], -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, f[11], -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 7, f[13], -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 8, atol(f[15]));
    sqlite3_bind_int64(insert, 9, eu_id);
    sqlite3_bind_int64(insert, 10, atol(f[10]));
    sqlite3_bind_blob(insert, 11, buffer, (int)bytes, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return fail("insert", db);
    sqlite3_reset(insert);
  }
  /* A return before this point leaves the transaction uncommitted, so the target keeps none of the
     rows, though the ids remain taken. */
  if (exec(db, "COMMIT") != 0) return 1;
  sqlite3_finalize(owner);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  fclose(manifest);
  free(buffer);
  free(line);
  return 0;
}

static int both(const char* source, const char* target) {
  sqlite3* db;
  /* The target is the main database and the source is attached as `s`, so a table named without a
     schema in the insert is the target's. */
  if (sqlite3_open(target, &db) != SQLITE_OK) return fail(target, db);
  char sql[4096];
  snprintf(sql, sizeof sql, "ATTACH '%s' AS s", source);
  if (exec(db, sql) != 0) return 1;
  sqlite3_stmt* count;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM s.EUL4_DOCUMENTS", -1, &count, NULL) !=
          SQLITE_OK ||
      sqlite3_step(count) != SQLITE_ROW)
    return fail("count", db);
  long n = (long)sqlite3_column_int64(count, 0);
  sqlite3_finalize(count);
  long id = 0;
  if (take_ids(db, "main", n, &id) != 0) return 1;
  /* Owners are matched by name without regard to case, since an EU_ID of the source means nothing
     in the target. The inner join leaves out a document whose owner the target lacks. The
     developer key here is the source's DOC_ID, not the new id as in load. */
  snprintf(sql, sizeof sql,
           "BEGIN; " INSERT_COLUMNS
           "SELECT %ld + d.DOC_ID - (SELECT min(DOC_ID) FROM s.EUL4_DOCUMENTS), "
           "d.DOC_NAME || '_NEW', d.DOC_ID, d.DOC_LENGTH, d.DOC_BATCH, d.DOC_CONTENT_TYPE, "
           "d.DOC_CREATED_BY, d.DOC_UPDATED_BY, d.NOTM, t.EU_ID, d.DOC_ELEMENT_STATE, "
           "datetime('now', 'localtime'), datetime('now', 'localtime'), d.DOC_DOCUMENT "
           "FROM s.EUL4_DOCUMENTS d JOIN s.EUL4_EUL_USERS u ON u.EU_ID = d.DOC_EU_ID "
           "JOIN EUL4_EUL_USERS t ON UPPER(t.EU_USERNAME) = UPPER(u.EU_USERNAME) "
           "ORDER BY d.DOC_ID; COMMIT;",
           id);
  /* If the INSERT fails, the COMMIT behind it is not reached. */
  if (exec(db, sql) != 0) return 1;
  sqlite3_close(db);
  return 0;
}

static int one(const char* target, const char* document) {
  int file = open(document, O_RDONLY);
  struct stat st;
  if (file < 0 || fstat(file, &st) != 0) return fail(document, NULL);
  size_t bytes = (size_t)st.st_size;
  /* malloc may return NULL for a size of 0, so asking for at least one byte keeps NULL a sign of
     failure. */
  unsigned char* buffer = malloc(bytes > 0 ? bytes : 1);
  if (buffer == NULL || read(file, buffer, bytes) != (ssize_t)bytes) return fail(document, NULL);
  close(file);
  sqlite3* db;
  if (sqlite3_open(target, &db) != SQLITE_OK) return fail(target, db);
  sqlite3_stmt* insert;
  /* The id is read from the sequence by the insert itself, not through take_ids, so the row and
     the raised sequence are committed together or not at all. */
  if (exec(db, "BEGIN") != 0 ||
      sqlite3_prepare_v2(db,
                         INSERT_COLUMNS
                         "SELECT q.NEXT_VALUE, 'Bench Workbook_NEW', q.NEXT_VALUE, ?1, 0, "
                         "'application/vnd.oracle-disco.wb', 'BENCH', 'BENCH', 7, u.EU_ID, 0, "
                         "datetime('now', 'localtime'), datetime('now', 'localtime'), ?2 "
                         "FROM EUL_SEQUENCES q, EUL4_EUL_USERS u "
                         "WHERE q.SEQUENCE_NAME = 'EUL4_ID_SEQ' AND UPPER(u.EU_USERNAME) = 'BENCH'",
                         -1, &insert, NULL) != SQLITE_OK)
    return fail("prepare", db);
  sqlite3_bind_int64(insert, 1, (sqlite3_int64)bytes);
  sqlite3_bind_blob(insert, 2, buffer, (int)bytes, SQLITE_STATIC);
  if (sqlite3_step(insert) != SQLITE_DONE) return fail("insert", db);
  sqlite3_finalize(insert);
  /* This must follow the insert, which takes NEXT_VALUE as it stands: at 500 the document gets
     500, and the sequence then moves to 501. */
  if (exec(db,
           "UPDATE EUL_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + 1 "
           "WHERE SEQUENCE_NAME = 'EUL4_ID_SEQ'; COMMIT") != 0)
    return 1;
  sqlite3_close(db);
  free(buffer);
  return 0;
}

/* Each mode takes exactly two arguments; anything else prints the usage and returns 2, apart from
   the 1 of a failed run. */
int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "dump") == 0) return dump(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "load") == 0) return load(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "both") == 0) return both(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "one") == 0) return one(argv[2], argv[3]);
  fprintf(stderr, "usage: floor dump|load|both|one A B\n");
  return 2;
}
