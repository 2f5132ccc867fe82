#include "db/statement_catalogue.h"

#include <cassert>

namespace eulcp {
namespace {

using enum direction;
using enum slot;

constexpr host_variable_descriptor in_int(slot s) {
  return {in, host_type::integer, 0, s};
}
constexpr host_variable_descriptor out_int(slot s) {
  return {out, host_type::integer, 0, s};
}
constexpr host_variable_descriptor in_text(slot s) {
  return {in, host_type::varchar, 255, s};
}
constexpr host_variable_descriptor out_text(slot s, std::int32_t capacity = 255) {
  return {out, host_type::varchar, capacity, s};
}
constexpr host_variable_descriptor in_charz(slot s) {
  return {in, host_type::charz, 0, s};
}
constexpr host_variable_descriptor document(direction d) {
  return {d, host_type::long_varraw, document_capacity, document_buffer};
}
constexpr host_variable_descriptor read_back() {
  return {out, host_type::long_varraw, document_capacity, read_back_buffer};
}

constexpr host_variable_descriptor v3_size_vars[] = {
    out_int(document_length), out_text(content_type, 100), in_charz(workbook_name),
    in_text(source_schema)};
constexpr host_variable_descriptor owner_vars[] = {out_int(source_eu_id), in_text(source_schema)};
constexpr host_variable_descriptor v4_size_vars[] = {out_int(document_length),
                                                     out_text(content_type, 100),
                                                     in_charz(workbook_name), in_int(source_eu_id)};
constexpr host_variable_descriptor v3_content_vars[] = {document(out), in_charz(workbook_name),
                                                        in_text(source_schema)};
constexpr host_variable_descriptor v4_content_vars[] = {document(out), in_charz(workbook_name),
                                                        in_int(source_eu_id)};
// A single copy never uses the source's DOC_LENGTH: as text, any value the column holds fits.
constexpr host_variable_descriptor v3_row_vars[] = {out_text(doc_name),
                                                    out_text(source_length_text, 40),
                                                    out_int(doc_batch),
                                                    out_text(doc_content_type),
                                                    out_text(doc_created_by),
                                                    out_text(doc_updated_by),
                                                    out_int(notm),
                                                    in_charz(workbook_name),
                                                    in_text(source_schema)};
// A set's version 3 workbook: a single load's columns, its DOC_LENGTH as a number that sizes the
// room for the document.
constexpr host_variable_descriptor v3_set_row_vars[] = {out_text(doc_name),
                                                        out_int(source_doc_length),
                                                        out_int(doc_batch),
                                                        out_text(doc_content_type),
                                                        out_text(doc_created_by),
                                                        out_text(doc_updated_by),
                                                        out_int(notm),
                                                        in_charz(workbook_name),
                                                        in_text(source_schema)};
constexpr host_variable_descriptor new_id_vars[] = {out_int(new_doc_id)};
constexpr host_variable_descriptor v4_row_vars[] = {out_int(source_doc_id),
                                                    out_text(doc_name),
                                                    out_text(source_developer_key),
                                                    out_text(source_length_text, 40),
                                                    out_int(doc_batch),
                                                    out_text(doc_content_type),
                                                    out_int(doc_element_state),
                                                    out_text(doc_created_by),
                                                    out_text(doc_updated_by),
                                                    out_int(notm),
                                                    in_charz(workbook_name)};
constexpr host_variable_descriptor connect_vars[] = {{in, host_type::varchar, 50, connect_string}};
constexpr host_variable_descriptor target_owner_vars[] = {out_int(target_eu_id),
                                                          in_charz(target_owner)};
constexpr host_variable_descriptor doc_name_vars[] = {in_text(doc_name)};
constexpr host_variable_descriptor insert_vars[] = {
    in_int(new_doc_id),      in_text(doc_name),         in_int(new_doc_id),
    in_int(document_length), in_int(doc_batch),         in_text(doc_content_type),
    in_text(doc_created_by), in_text(doc_updated_by),   in_int(notm),
    in_int(target_eu_id),    in_int(doc_element_state), document(in)};

// The filters of a list: an empty owner or name text binds NULL and keeps every row. The name
// is found as a plain substring, so that '_' and '%' in it are ordinary characters. DOC_LENGTH
// comes as its text, so that no value of the column, however large, fails the list.
constexpr host_variable_descriptor v4_list_vars[] = {
    out_int(listed_doc_id),   out_text(listed_owner), out_text(listed_name), out_text(listed_bytes),
    out_text(listed_updated), out_int(listed_shares), in_text(owner_filter), in_text(owner_filter),
    in_charz(workbook_name),  in_charz(workbook_name)};
constexpr host_variable_descriptor v3_list_vars[] = {
    out_text(listed_owner), out_text(listed_name),   out_text(listed_bytes), in_text(owner_filter),
    in_text(owner_filter),  in_charz(workbook_name), in_charz(workbook_name)};
// The stored length comes with the document: a copy whose length says otherwise cannot be
// dumped, whatever its bytes.
constexpr host_variable_descriptor read_back_vars[] = {out_int(read_back_length), read_back(),
                                                       in_int(new_doc_id)};
constexpr host_variable_descriptor replaced_vars[] = {in_text(doc_name), in_int(new_doc_id),
                                                      in_text(doc_name), in_int(new_doc_id)};
constexpr host_variable_descriptor move_shares_vars[] = {in_int(new_doc_id), in_text(doc_name),
                                                         in_int(new_doc_id)};
constexpr host_variable_descriptor delete_replaced_vars[] = {in_text(doc_name), in_int(new_doc_id)};
// A set's workbook is found by the id its list gave; the descriptive columns go to its manifest.
constexpr host_variable_descriptor v4_set_row_vars[] = {out_text(doc_name),
                                                        out_text(source_developer_key),
                                                        out_text(doc_description, 4000),
                                                        out_int(source_doc_length),
                                                        out_int(doc_batch),
                                                        out_text(doc_content_type),
                                                        out_int(doc_element_state),
                                                        out_text(doc_created_by),
                                                        out_text(doc_created_date),
                                                        out_text(doc_updated_by),
                                                        out_text(doc_updated_date),
                                                        out_int(notm),
                                                        in_int(source_doc_id)};
constexpr host_variable_descriptor v4_set_document_vars[] = {document(out), in_int(source_doc_id)};
constexpr host_variable_descriptor shares_vars[] = {out_text(share_grantee), out_text(share_type),
                                                    out_int(share_priv_level),
                                                    in_int(source_doc_id)};
constexpr host_variable_descriptor new_ids_vars[] = {out_int(new_doc_id), in_int(id_count)};
constexpr host_variable_descriptor grantee_vars[] = {out_int(grantee_eu_id),
                                                     in_text(share_grantee)};
constexpr host_variable_descriptor insert_share_vars[] = {
    in_text(share_type), in_int(grantee_eu_id), in_int(new_doc_id), in_int(share_priv_level)};
// A set's copy carries the description too, so that a folder restores what it holds.
constexpr host_variable_descriptor insert_set_vars[] = {
    in_int(new_doc_id),
    in_text(doc_name),
    in_int(new_doc_id),
    in_int(document_length),
    in_int(doc_batch),
    in_text(doc_content_type),
    in_text(doc_created_by),
    in_text(doc_updated_by),
    in_int(notm),
    in_int(target_eu_id),
    in_int(doc_element_state),
    {in, host_type::varchar, 4000, doc_description},
    document(in)};
// A set replaces only the workbooks of its copy's name that its copy's owner holds.
constexpr host_variable_descriptor owner_doc_name_vars[] = {in_text(doc_name),
                                                            in_int(target_eu_id)};
constexpr host_variable_descriptor owner_replaced_vars[] = {
    in_text(doc_name), in_int(target_eu_id), in_int(new_doc_id),
    in_text(doc_name), in_int(target_eu_id), in_int(new_doc_id)};
constexpr host_variable_descriptor owner_move_shares_vars[] = {
    in_int(new_doc_id), in_text(doc_name), in_int(target_eu_id), in_int(new_doc_id)};
constexpr host_variable_descriptor owner_delete_replaced_vars[] = {
    in_text(doc_name), in_int(target_eu_id), in_int(new_doc_id)};
constexpr host_variable_descriptor insert_share_unless_vars[] = {
    in_text(share_type),      in_int(grantee_eu_id), in_int(new_doc_id),
    in_int(share_priv_level), in_int(new_doc_id),    in_int(grantee_eu_id)};

constexpr std::string_view owner_sql =
    "select EU_ID into :b0  from EUL4_EUL_USERS where upper(EU_USERNAME)=upper(:b1)";

// A set's version 3 workbook gives what a single load takes of it: DIS_DOCS_ has no more.
constexpr std::string_view v3_row_sql =
    "select DOCUMENT_NAME ,DOC_LENGTH ,BATCH ,'application/vnd.oracle-disco.wb' ,MODIFIED_BY "
    ",MODIFIED_BY ,0 into :b0,:b1,:b2,:b3,:b4,:b5,:b6  from DIS_DOCS_ where "
    "(UPPER(DOCUMENT_NAME)=UPPER(:b7) and UPPER(OWNER)=UPPER(:b8))";

constexpr std::string_view target_owner_sql =
    "select EU_ID into :b0  from EUL4_EUL_USERS where UPPER(EU_USERNAME)=UPPER(:b1)";

using enum statement_kind;

constexpr statement_descriptor entries[statement_count] = {
    {select_into,
     "select DOC_LENGTH ,'application/vnd.oracle-disco.wb' into :b0,:b1  from DIS_DOCS_ where "
     "(UPPER(trim(DOCUMENT_NAME))=UPPER(:b2) and UPPER(trim(OWNER))=UPPER(:b3))",
     v3_size_vars},
    {select_into, owner_sql, owner_vars},
    {select_into,
     "select DOC_LENGTH ,DOC_CONTENT_TYPE into :b0,:b1  from EUL4_DOCUMENTS where "
     "(UPPER(trim(DOC_NAME))=UPPER(:b2) and DOC_EU_ID=:b3)",
     v4_size_vars},
    {select_into,
     "select DOCUMENT into :b0  from DIS_DOCS_ where (UPPER(DOCUMENT_NAME)=UPPER(:b1) and "
     "UPPER(OWNER)=UPPER(:b2))",
     v3_content_vars},
    {select_into, owner_sql, owner_vars},
    {select_into,
     "select DOC_DOCUMENT into :b0  from EUL4_DOCUMENTS where (UPPER(DOC_NAME)=UPPER(:b1) and "
     "DOC_EU_ID=:b2)",
     v4_content_vars},
    {select_into, v3_row_sql, v3_row_vars},
    {select_into, "select EUL_ID_SEQ.nextval  into :b0  from DUAL ", new_id_vars},
    {select_into,
     "select DOC_ID ,DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_LENGTH ,DOC_BATCH ,DOC_CONTENT_TYPE "
     ",DOC_ELEMENT_STATE ,DOC_CREATED_BY ,DOC_UPDATED_BY ,NOTM into "
     ":b0,:b1,:b2,:b3,:b4,:b5,:b6,:b7,:b8,:b9  from EUL4_DOCUMENTS where "
     "UPPER(DOC_NAME)=UPPER(:b10)",
     v4_row_vars},
    {select_into, "select EUL4_ID_SEQ.nextval  into :b0  from DUAL ", new_id_vars},
    {connect, {}, connect_vars},
    {select_into, target_owner_sql, target_owner_vars},
    {delete_rows,
     "delete  from EUL4_ACCESS_PRIVS  where GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
     "where DOC_NAME=:b0)",
     doc_name_vars},
    {delete_rows, "delete  from EUL4_DOCUMENTS  where DOC_NAME=:b0", doc_name_vars},
    {insert,
     "insert into EUL4_DOCUMENTS "
     "(DOC_ID,DOC_NAME,DOC_DEVELOPER_KEY,DOC_LENGTH,DOC_BATCH,DOC_CONTENT_TYPE,DOC_CREATED_BY,"
     "DOC_UPDATED_BY,NOTM,DOC_EU_ID,doc_element_state,doc_created_date,doc_updated_date,doc_"
     "document) values (:b0,:b1,:b0,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,sysdate,sysdate,:b11)",
     insert_vars},
    {commit_work, {}, {}},
    {connect, {}, connect_vars},
    {commit_work_release, {}, {}},
    {rollback_work, {}, {}},
    {select_rows,
     "select D.DOC_ID ,U.EU_USERNAME ,D.DOC_NAME ,TO_CHAR(coalesce(D.DOC_LENGTH,0)) "
     ",TO_CHAR(D.DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,coalesce(S.SHARE_COUNT,0) into "
     ":b0,:b1,:b2,:b3,:b4,:b5  from EUL4_DOCUMENTS D left join EUL4_EUL_USERS U on "
     "U.EU_ID=D.DOC_EU_ID left join (select GD_DOC_ID ,count(*) SHARE_COUNT  from "
     "EUL4_ACCESS_PRIVS where GD_DOC_ID is not null group by GD_DOC_ID) S on "
     "S.GD_DOC_ID=D.DOC_ID where ((:b6 is null or UPPER(U.EU_USERNAME)=UPPER(:b6)) and (:b8 is "
     "null or instr(UPPER(D.DOC_NAME),UPPER(:b8))>0)) order by UPPER(U.EU_USERNAME) nulls first "
     ",UPPER(D.DOC_NAME) ,D.DOC_ID",
     v4_list_vars},
    {select_rows,
     "select OWNER ,DOCUMENT_NAME ,TO_CHAR(coalesce(DOC_LENGTH,0)) into :b0,:b1,:b2  from "
     "DIS_DOCS_ where ((:b3 is null or UPPER(OWNER)=UPPER(:b3)) and (:b5 is null or "
     "instr(UPPER(DOCUMENT_NAME),UPPER(:b5))>0)) order by UPPER(OWNER) ,UPPER(DOCUMENT_NAME) "
     ",OWNER ,DOCUMENT_NAME ,DOC_LENGTH",
     v3_list_vars},
    {select_into,
     "select DOC_LENGTH ,DOC_DOCUMENT into :b0,:b1  from EUL4_DOCUMENTS where DOC_ID=:b2",
     read_back_vars},
    // Of the rows that the replaced workbooks give one user or role, all but the first go: the
    // copy then holds one row per user, and a key on user and document never refuses the move.
    {delete_rows,
     "delete  from EUL4_ACCESS_PRIVS  where ((GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
     "where (DOC_NAME=:b0 and DOC_ID<>:b1)) and AP_EU_ID is not null) and AP_ID not in (select "
     "min(AP_ID)  from EUL4_ACCESS_PRIVS where (GD_DOC_ID in (select DOC_ID  from "
     "EUL4_DOCUMENTS where (DOC_NAME=:b0 and DOC_ID<>:b1)) and AP_EU_ID is not null) group by "
     "AP_EU_ID))",
     replaced_vars},
    {update_rows,
     "update EUL4_ACCESS_PRIVS  set GD_DOC_ID=:b0 where GD_DOC_ID in (select DOC_ID  from "
     "EUL4_DOCUMENTS where (DOC_NAME=:b1 and DOC_ID<>:b0))",
     move_shares_vars},
    {delete_rows, "delete  from EUL4_DOCUMENTS  where (DOC_NAME=:b0 and DOC_ID<>:b1)",
     delete_replaced_vars},
    {select_into,
     "select DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_DESCRIPTION ,DOC_LENGTH ,DOC_BATCH ,DOC_CONTENT_TYPE "
     ",DOC_ELEMENT_STATE ,DOC_CREATED_BY ,TO_CHAR(DOC_CREATED_DATE,'YYYY-MM-DD HH24:MI:SS') "
     ",DOC_UPDATED_BY ,TO_CHAR(DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,NOTM into "
     ":b0,:b1,:b2,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,:b11  from EUL4_DOCUMENTS where DOC_ID=:b12",
     v4_set_row_vars},
    {select_into, "select DOC_DOCUMENT into :b0  from EUL4_DOCUMENTS where DOC_ID=:b1",
     v4_set_document_vars},
    {select_into, v3_row_sql, v3_set_row_vars},
    {select_rows,
     "select U.EU_USERNAME ,P.AP_TYPE ,P.AP_PRIV_LEVEL into :b0,:b1,:b2  from EUL4_ACCESS_PRIVS P "
     "left join EUL4_EUL_USERS U on U.EU_ID=P.AP_EU_ID where P.GD_DOC_ID=:b3 order by P.AP_ID",
     shares_vars},
    // The ids of a whole set in one round trip.
    {select_rows, "select EUL4_ID_SEQ.nextval  into :b0  from DUAL connect by level<=:b1",
     new_ids_vars},
    {select_rows, "select EUL_ID_SEQ.nextval  into :b0  from DUAL connect by level<=:b1",
     new_ids_vars},
    {select_into, target_owner_sql, grantee_vars},
    {insert,
     "insert into EUL4_ACCESS_PRIVS "
     "(AP_ID,AP_TYPE,AP_EU_ID,GD_DOC_ID,AP_PRIV_LEVEL,AP_ELEMENT_STATE,"
     "NOTM) values (EUL4_ID_SEQ.nextval,:b0,:b1,:b2,:b3,0,0)",
     insert_share_vars},
    // A grantee that the copy already holds a moved share of gets no second one.
    {insert,
     "insert into EUL4_ACCESS_PRIVS "
     "(AP_ID,AP_TYPE,AP_EU_ID,GD_DOC_ID,AP_PRIV_LEVEL,AP_ELEMENT_STATE,"
     "NOTM) select EUL4_ID_SEQ.nextval ,:b0 ,:b1 ,:b2 ,:b3 ,0 ,0  from DUAL where not exists "
     "(select AP_ID  from EUL4_ACCESS_PRIVS where (GD_DOC_ID=:b4 and AP_EU_ID=:b5))",
     insert_share_unless_vars},
    {insert,
     "insert into EUL4_DOCUMENTS "
     "(DOC_ID,DOC_NAME,DOC_DEVELOPER_KEY,DOC_LENGTH,DOC_BATCH,DOC_CONTENT_TYPE,DOC_CREATED_BY,"
     "DOC_UPDATED_BY,NOTM,DOC_EU_ID,doc_element_state,doc_description,doc_created_date,doc_"
     "updated_date,doc_document) values "
     "(:b0,:b1,:b0,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,:b11,sysdate,sysdate,:b12)",
     insert_set_vars},
    {begin_reading, {}, {}},
    {end_reading, {}, {}},
    // What an Oracle session begins a reading with: every query then sees the state of its start.
    {engine_text, "SET TRANSACTION READ ONLY", {}},
    {delete_rows,
     "delete  from EUL4_ACCESS_PRIVS  where GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
     "where (DOC_NAME=:b0 and DOC_EU_ID=:b1))",
     owner_doc_name_vars},
    {delete_rows, "delete  from EUL4_DOCUMENTS  where (DOC_NAME=:b0 and DOC_EU_ID=:b1)",
     owner_doc_name_vars},
    {delete_rows,
     "delete  from EUL4_ACCESS_PRIVS  where ((GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
     "where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)) and AP_EU_ID is not null) and "
     "AP_ID not in (select min(AP_ID)  from EUL4_ACCESS_PRIVS where (GD_DOC_ID in (select DOC_ID  "
     "from EUL4_DOCUMENTS where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)) and AP_EU_ID "
     "is not null) group by AP_EU_ID))",
     owner_replaced_vars},
    {update_rows,
     "update EUL4_ACCESS_PRIVS  set GD_DOC_ID=:b0 where GD_DOC_ID in (select DOC_ID  from "
     "EUL4_DOCUMENTS where ((DOC_NAME=:b1 and DOC_EU_ID=:b2) and DOC_ID<>:b0))",
     owner_move_shares_vars},
    {delete_rows,
     "delete  from EUL4_DOCUMENTS  where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)",
     owner_delete_replaced_vars},
};

}  // namespace

const statement_descriptor& statement_catalogue(int n) {
  assert(n >= 1 && n <= statement_count);
  return entries[n - 1];
}

}  // namespace eulcp
