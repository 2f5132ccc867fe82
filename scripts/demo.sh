#!/bin/sh
# Creates two sample EULs under BUILD/demo/ and copies workbooks with BUILD/eulcp, showing the rows
# before and after. Usage: scripts/demo.sh [BUILD]   (run from anywhere; BUILD is relative to the
# project folder, build/ by default).
set -eu

cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/eulcp
demo=$build/demo

if [ ! -x "$program" ]; then
  echo "demo: $program is missing; run make build first" >&2
  exit 1
fi
command -v sqlite3 >/dev/null || {
  echo "demo: the sqlite3 shell is missing; run make deps first" >&2
  exit 1
}

rm -rf "$demo"
mkdir -p "$demo"
v3=$demo/v3.db
v4=$demo/v4.db
prod=$demo/prod.db

sqlite3 -bail "$v3" <schema/eul3.sql
sqlite3 -bail "$v3" <<'SQL'
INSERT INTO DIS_DOCS_ (DOCUMENT_NAME, OWNER, DESCRIPTION, BATCH, MODIFIED_BY, MODIFIED_DATE, DOCUMENT)
VALUES
  ('Budget 2004', 'EUL3_OWNER', 'Budget by cost centre', 0, 'JSMITH', '2004-02-11 16:20:00',
   CAST('<workbook name="Budget 2004"><sheet name="By cost centre"><query>'
     || 'SELECT cost_centre, SUM(amount) FROM budget GROUP BY cost_centre</query></sheet>'
     || '</workbook>' AS BLOB)),
  ('Head Count', 'EUL3_OWNER', 'Staff per department', 0, 'MJONES', '2003-11-03 09:45:00',
   CAST('<workbook name="Head Count"><sheet name="Departments"/></workbook>' AS BLOB));
UPDATE DIS_DOCS_ SET DOC_LENGTH = length(DOCUMENT);
SQL

sqlite3 -bail "$v4" <schema/eul4.sql
sqlite3 -bail "$v4" <<'SQL'
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME, EU_CREATED_BY, EU_CREATED_DATE) VALUES
  (100, 'EUL_OWNER', 'EUL_OWNER', '2004-01-05 10:00:00'),
  (101, 'ANALYST', 'EUL_OWNER', '2004-01-05 10:00:00'),
  (102, 'FINANCE', 'EUL_OWNER', '2004-01-05 10:00:00');
INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_DESCRIPTION, DOC_BATCH,
  DOC_CONTENT_TYPE, DOC_DOCUMENT, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_CREATED_DATE,
  DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM)
VALUES
  (200, 'Monthly Sales', '200', 'Sales by region and month', 0, 'application/vnd.oracle-disco.wb',
   CAST('<workbook name="Monthly Sales"><sheet name="By region"><query>'
     || 'SELECT region, month, SUM(revenue) FROM sales GROUP BY region, month</query></sheet>'
     || '<sheet name="Top products"/></workbook>' AS BLOB),
   100, 0, 'EUL_OWNER', '2004-03-01 09:00:00', 'EUL_OWNER', '2004-03-15 14:30:00', 1),
  (201, 'Budget 2004', '201', 'Draft budget', 0, 'application/vnd.oracle-disco.wb',
   CAST('<workbook name="Budget 2004"><sheet name="Draft"/></workbook>' AS BLOB),
   102, 0, 'FINANCE', '2004-01-20 11:00:00', 'FINANCE', '2004-01-20 11:00:00', 1);
UPDATE EUL4_DOCUMENTS SET DOC_LENGTH = length(DOC_DOCUMENT);
INSERT INTO EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL, AP_ELEMENT_STATE, NOTM)
VALUES
  (300, 'GD', 101, 200, 1, 0, 1),
  (301, 'GD', 100, 201, 1, 0, 1),
  (302, 'GD', 101, 201, 1, 0, 1);
SQL

show_v3() {
  echo "-- $v3: DIS_DOCS_"
  sqlite3 -header -column "$v3" \
    "SELECT DOCUMENT_ID, DOCUMENT_NAME, OWNER, DOC_LENGTH, MODIFIED_BY, MODIFIED_DATE
       FROM DIS_DOCS_ ORDER BY DOCUMENT_ID"
  echo
}

show_v4() {
  echo "-- $v4: EUL4_DOCUMENTS"
  sqlite3 -header -column "$v4" \
    "SELECT DOC_ID, DOC_NAME, DOC_EU_ID, EU_USERNAME AS OWNER, DOC_LENGTH, DOC_CREATED_DATE,
            DOC_UPDATED_DATE
       FROM EUL4_DOCUMENTS LEFT JOIN EUL4_EUL_USERS ON EU_ID = DOC_EU_ID ORDER BY DOC_ID"
  echo
  echo "-- $v4: EUL4_ACCESS_PRIVS"
  sqlite3 -header -column "$v4" \
    "SELECT AP_ID, AP_EU_ID, GD_DOC_ID FROM EUL4_ACCESS_PRIVS ORDER BY AP_ID"
  echo
}

# Prints an argument as the shell would need it, with the password of a connect text masked.
shown_word() {
  case $1 in
    fromuser=*/*@* | touser=*/*@*)
      word=$(printf '%s\n' "$1" | sed 's|^\([^/]*\)/[^@]*@|\1/******@|') ;;
    *) word=$1 ;;
  esac
  case $word in
    *[!A-Za-z0-9_./=:@*-]*) printf "'%s'" "$word" ;;
    *) printf '%s' "$word" ;;
  esac
}

run_shown() {
  printf '$'
  for arg in "$@"; do
    printf ' '
    shown_word "$arg"
  done
  printf '\n'
  "$@"
  echo
}

echo "== Before"
echo
show_v3
show_v4

echo "== Copying Monthly Sales to ANALYST in the same version 4 EUL, as Monthly Sales_NEW"
echo
run_shown "$program" "fromuser=eul_owner/demo_pw@sqlite:$v4" "workbook=Monthly Sales" \
  toschema=ANALYST "file=$demo/monthly_sales.wb" action=both

echo "== Copying Budget 2004 from the version 3 EUL, in the place of FINANCE's Budget 2004,"
echo "   keeping who may see it"
echo
run_shown "$program" "fromuser=eul3_owner/demo_pw@sqlite:$v3" "touser=eul_owner/demo_pw@sqlite:$v4" \
  "workbook=budget 2004" toschema=FINANCE "file=$demo/budget_2004.wb" action=both -replace -keepshares -v3

echo "== After"
echo
show_v4

echo "== What the version 4 EUL holds now, as eulcp lists it"
echo
run_shown "$program" "fromuser=eul_owner/demo_pw@sqlite:$v4" action=list

# A production EUL that knows the same users under ids of its own.
sqlite3 -bail "$prod" <schema/eul4.sql
sqlite3 -bail "$prod" <<'SQL'
INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES
  (900, 'EUL_OWNER'), (901, 'FINANCE'), (902, 'ANALYST');
UPDATE EUL_SEQUENCES SET NEXT_VALUE = 5000;
SQL

echo "== Copying every workbook to the production EUL in one run, each to its owner's namesake,"
echo "   in the place of any of that name there, and shared with the users of the same names"
echo
run_shown "$program" "fromuser=eul_owner/demo_pw@sqlite:$v4" "touser=prod_owner/demo_pw@sqlite:$prod" \
  action=both -all -replace -copyshares

echo "-- $prod: EUL4_ACCESS_PRIVS, the ids the production EUL gives its users"
sqlite3 -header -column "$prod" \
  "SELECT AP_ID, AP_EU_ID, EU_USERNAME AS GRANTEE, GD_DOC_ID, DOC_NAME
     FROM EUL4_ACCESS_PRIVS JOIN EUL4_EUL_USERS ON EU_ID = AP_EU_ID
     JOIN EUL4_DOCUMENTS ON DOC_ID = GD_DOC_ID ORDER BY AP_ID"
echo
