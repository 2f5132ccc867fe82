-- The indexes that serve eulcp's lookups in a version 4 End User Layer. SQLite uses an index on an
-- expression only for a query that spells the same expression, so each is written as eulcp's
-- statements compare: names through UPPER(trim(...)), UPPER(...) and as stored, owners by
-- upper case, access privileges by document. schema/eul4.sql creates them for a new EUL; for an
-- existing one run: sqlite3 FILE < schema/eul4-indexes.sql
CREATE INDEX IF NOT EXISTS EUL4_EU_UPPER_USERNAME_I ON EUL4_EUL_USERS (UPPER(EU_USERNAME));
CREATE INDEX IF NOT EXISTS EUL4_DOC_UPPER_TRIM_NAME_I ON EUL4_DOCUMENTS (UPPER(trim(DOC_NAME)), DOC_EU_ID);
CREATE INDEX IF NOT EXISTS EUL4_DOC_UPPER_NAME_I ON EUL4_DOCUMENTS (UPPER(DOC_NAME), DOC_EU_ID);
CREATE INDEX IF NOT EXISTS EUL4_DOC_NAME_I ON EUL4_DOCUMENTS (DOC_NAME);
CREATE INDEX IF NOT EXISTS EUL4_AP_GD_DOC_ID_I ON EUL4_ACCESS_PRIVS (GD_DOC_ID);
