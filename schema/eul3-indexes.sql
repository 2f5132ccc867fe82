-- The indexes that serve eulcp's lookups in a version 3 End User Layer. SQLite uses an index on an
-- expression only for a query that spells the same expression, so each is written as eulcp's
-- statements compare: name and owner through UPPER(trim(...)) and through UPPER(...).
-- schema/eul3.sql creates them for a new EUL; for an existing one run:
-- sqlite3 FILE < schema/eul3-indexes.sql
CREATE INDEX IF NOT EXISTS DIS_DOCS_UPPER_TRIM_NAME_I ON DIS_DOCS_ (UPPER(trim(DOCUMENT_NAME)), UPPER(trim(OWNER)));
CREATE INDEX IF NOT EXISTS DIS_DOCS_UPPER_NAME_I ON DIS_DOCS_ (UPPER(DOCUMENT_NAME), UPPER(OWNER));
