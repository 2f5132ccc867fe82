#include "db/statement_catalogue.h"

namespace eulcp {
namespace {

// Inputs and outputs by the record that holds them.
template <auto Member>
constexpr host_variable_descriptor in_value = input<Member>;
template <auto Member>
constexpr host_variable_descriptor out_value = output<Member>;
template <auto Member>
constexpr host_variable_descriptor in_row_value = input<&host_values::row, Member>;
template <auto Member>
constexpr host_variable_descriptor out_row_value = output<&host_values::row, Member>;
template <auto Member>
constexpr host_variable_descriptor out_listed_value = output<&host_values::listed, Member>;
template <auto Member>
constexpr host_variable_descriptor in_share_value = input<&host_values::share, Member>;
template <auto Member>
constexpr host_variable_descriptor out_share_value = output<&host_values::share, Member>;

constexpr host_variable_descriptor v3_size_vars[] = {
    out_value<&host_values::document_length>, out_value<&host_values::content_type>,
    in_value<&host_values::workbook_name>, in_value<&host_values::source_schema>};
constexpr host_variable_descriptor owner_vars[] = {out_value<&host_values::source_eu_id>,
                                                   in_value<&host_values::source_schema>};
constexpr host_variable_descriptor v4_size_vars[] = {
    out_value<&host_values::document_length>, out_value<&host_values::content_type>,
    in_value<&host_values::workbook_name>, in_value<&host_values::source_eu_id>};
constexpr host_variable_descriptor v3_content_vars[] = {out_value<&host_values::document_buffer>,
                                                        in_value<&host_values::workbook_name>,
                                                        in_value<&host_values::source_schema>};
constexpr host_variable_descriptor v4_content_vars[] = {out_value<&host_values::document_buffer>,
                                                        in_value<&host_values::workbook_name>,
                                                        in_value<&host_values::source_eu_id>};
// A single copy never uses the source's DOC_LENGTH: as text, any value the column holds fits.
constexpr host_variable_descriptor v3_row_vars[] = {
    out_row_value<&workbook_row::doc_name>,       out_row_value<&workbook_row::source_length_text>,
    out_row_value<&workbook_row::doc_batch>,      out_row_value<&workbook_row::doc_content_type>,
    out_row_value<&workbook_row::doc_created_by>, out_row_value<&workbook_row::doc_updated_by>,
    out_row_value<&workbook_row::notm>,           in_value<&host_values::workbook_name>,
    in_value<&host_values::source_schema>};
// A set's version 3 workbook: a single load's columns, its DOC_LENGTH as a number that sizes the
// room for the document.
constexpr host_variable_descriptor v3_set_row_vars[] = {
    out_row_value<&workbook_row::doc_name>,       out_row_value<&workbook_row::source_doc_length>,
    out_row_value<&workbook_row::doc_batch>,      out_row_value<&workbook_row::doc_content_type>,
    out_row_value<&workbook_row::doc_created_by>, out_row_value<&workbook_row::doc_updated_by>,
    out_row_value<&workbook_row::notm>,           in_value<&host_values::workbook_name>,
    in_value<&host_values::source_schema>};
constexpr host_variable_descriptor new_id_vars[] = {out_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor v4_row_vars[] = {
    out_row_value<&workbook_row::source_doc_id>,
    out_row_value<&workbook_row::doc_name>,
    out_row_value<&workbook_row::source_developer_key>,
    out_row_value<&workbook_row::source_length_text>,
    out_row_value<&workbook_row::doc_batch>,
    out_row_value<&workbook_row::doc_content_type>,
    out_row_value<&workbook_row::doc_element_state>,
    out_row_value<&workbook_row::doc_created_by>,
    out_row_value<&workbook_row::doc_updated_by>,
    out_row_value<&workbook_row::notm>,
    in_value<&host_values::workbook_name>};
constexpr host_variable_descriptor connect_vars[] = {in_value<&host_values::connect_string>};
constexpr host_variable_descriptor target_owner_vars[] = {
    out_row_value<&workbook_row::target_eu_id>, in_value<&host_values::target_owner>};
constexpr host_variable_descriptor doc_name_vars[] = {in_row_value<&workbook_row::doc_name>};
constexpr host_variable_descriptor insert_vars[] = {in_row_value<&workbook_row::new_doc_id>,
                                                    in_row_value<&workbook_row::doc_name>,
                                                    in_row_value<&workbook_row::new_doc_id>,
                                                    in_value<&host_values::document_length>,
                                                    in_row_value<&workbook_row::doc_batch>,
                                                    in_row_value<&workbook_row::doc_content_type>,
                                                    in_row_value<&workbook_row::doc_created_by>,
                                                    in_row_value<&workbook_row::doc_updated_by>,
                                                    in_row_value<&workbook_row::notm>,
                                                    in_row_value<&workbook_row::target_eu_id>,
                                                    in_row_value<&workbook_row::doc_element_state>,
                                                    in_value<&host_values::document_buffer>};

// The filters of a list: an empty owner or name text binds NULL and keeps every row. The name
// is found as a plain substring, so that '_' and '%' in it are ordinary characters. DOC_LENGTH
// comes as its text, so that no value of the column, however large, fails the list.
constexpr host_variable_descriptor v4_list_vars[] = {
    out_listed_value<&listed_workbook::doc_id>,  out_listed_value<&listed_workbook::owner>,
    out_listed_value<&listed_workbook::name>,    out_listed_value<&listed_workbook::bytes>,
    out_listed_value<&listed_workbook::updated>, out_listed_value<&listed_workbook::shares>,
    in_value<&host_values::owner_filter>,        in_value<&host_values::owner_filter>,
    in_value<&host_values::workbook_name>,       in_value<&host_values::workbook_name>};
constexpr host_variable_descriptor v3_list_vars[] = {
    out_listed_value<&listed_workbook::owner>, out_listed_value<&listed_workbook::name>,
    out_listed_value<&listed_workbook::bytes>, in_value<&host_values::owner_filter>,
    in_value<&host_values::owner_filter>,      in_value<&host_values::workbook_name>,
    in_value<&host_values::workbook_name>};
// The stored length comes with the document: a copy whose length says otherwise cannot be
// dumped, whatever its bytes.
constexpr host_variable_descriptor read_back_vars[] = {out_value<&host_values::read_back_length>,
                                                       out_value<&host_values::read_back>,
                                                       in_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor replaced_vars[] = {
    in_row_value<&workbook_row::doc_name>, in_row_value<&workbook_row::new_doc_id>,
    in_row_value<&workbook_row::doc_name>, in_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor move_shares_vars[] = {in_row_value<&workbook_row::new_doc_id>,
                                                         in_row_value<&workbook_row::doc_name>,
                                                         in_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor delete_replaced_vars[] = {
    in_row_value<&workbook_row::doc_name>, in_row_value<&workbook_row::new_doc_id>};
// A set's workbook is found by the id its list gave; the descriptive columns go to its manifest.
constexpr host_variable_descriptor v4_set_row_vars[] = {
    out_row_value<&workbook_row::doc_name>,
    out_row_value<&workbook_row::source_developer_key>,
    out_row_value<&workbook_row::doc_description>,
    out_row_value<&workbook_row::source_doc_length>,
    out_row_value<&workbook_row::doc_batch>,
    out_row_value<&workbook_row::doc_content_type>,
    out_row_value<&workbook_row::doc_element_state>,
    out_row_value<&workbook_row::doc_created_by>,
    out_row_value<&workbook_row::doc_created_date>,
    out_row_value<&workbook_row::doc_updated_by>,
    out_row_value<&workbook_row::doc_updated_date>,
    out_row_value<&workbook_row::notm>,
    in_row_value<&workbook_row::source_doc_id>};
constexpr host_variable_descriptor v4_set_document_vars[] = {
    out_value<&host_values::document_buffer>, in_row_value<&workbook_row::source_doc_id>};
constexpr host_variable_descriptor shares_vars[] = {
    out_share_value<&share_row::grantee>, out_share_value<&share_row::ap_type>,
    out_share_value<&share_row::priv_level>, in_row_value<&workbook_row::source_doc_id>};
constexpr host_variable_descriptor new_ids_vars[] = {out_row_value<&workbook_row::new_doc_id>,
                                                     in_value<&host_values::id_count>};
constexpr host_variable_descriptor grantee_vars[] = {out_share_value<&share_row::grantee_eu_id>,
                                                     in_share_value<&share_row::grantee>};
constexpr host_variable_descriptor insert_share_vars[] = {
    in_share_value<&share_row::ap_type>, in_share_value<&share_row::grantee_eu_id>,
    in_row_value<&workbook_row::new_doc_id>, in_share_value<&share_row::priv_level>};
// A set's copy carries the description too, so that a folder restores what it holds.
constexpr host_variable_descriptor insert_set_vars[] = {
    in_row_value<&workbook_row::new_doc_id>,
    in_row_value<&workbook_row::doc_name>,
    in_row_value<&workbook_row::new_doc_id>,
    in_value<&host_values::document_length>,
    in_row_value<&workbook_row::doc_batch>,
    in_row_value<&workbook_row::doc_content_type>,
    in_row_value<&workbook_row::doc_created_by>,
    in_row_value<&workbook_row::doc_updated_by>,
    in_row_value<&workbook_row::notm>,
    in_row_value<&workbook_row::target_eu_id>,
    in_row_value<&workbook_row::doc_element_state>,
    in_row_value<&workbook_row::doc_description>,
    in_value<&host_values::document_buffer>};
// A set replaces only the workbooks of its copy's name that its copy's owner holds.
constexpr host_variable_descriptor owner_doc_name_vars[] = {
    in_row_value<&workbook_row::doc_name>, in_row_value<&workbook_row::target_eu_id>};
constexpr host_variable_descriptor owner_replaced_vars[] = {
    in_row_value<&workbook_row::doc_name>,     in_row_value<&workbook_row::target_eu_id>,
    in_row_value<&workbook_row::new_doc_id>,   in_row_value<&workbook_row::doc_name>,
    in_row_value<&workbook_row::target_eu_id>, in_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor owner_move_shares_vars[] = {
    in_row_value<&workbook_row::new_doc_id>, in_row_value<&workbook_row::doc_name>,
    in_row_value<&workbook_row::target_eu_id>, in_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor owner_delete_replaced_vars[] = {
    in_row_value<&workbook_row::doc_name>, in_row_value<&workbook_row::target_eu_id>,
    in_row_value<&workbook_row::new_doc_id>};
constexpr host_variable_descriptor insert_share_unless_vars[] = {
    in_share_value<&share_row::ap_type>,     in_share_value<&share_row::grantee_eu_id>,
    in_row_value<&workbook_row::new_doc_id>, in_share_value<&share_row::priv_level>,
    in_row_value<&workbook_row::new_doc_id>, in_share_value<&share_row::grantee_eu_id>};

constexpr std::string_view owner_sql =
    "select EU_ID into :b0  from EUL4_EUL_USERS where upper(EU_USERNAME)=upper(:b1)";

// A set's version 3 workbook gives what a single load takes of it: DIS_DOCS_ has no more.
constexpr std::string_view v3_row_sql =
    "select DOCUMENT_NAME ,DOC_LENGTH ,BATCH ,'application/vnd.oracle-disco.wb' ,MODIFIED_BY "
    ",MODIFIED_BY ,0 into :b0,:b1,:b2,:b3,:b4,:b5,:b6  from DIS_DOCS_ where "
    "(UPPER(DOCUMENT_NAME)=UPPER(:b7) and UPPER(OWNER)=UPPER(:b8))";

constexpr std::string_view target_owner_sql =
    "select EU_ID into :b0  from EUL4_EUL_USERS where UPPER(EU_USERNAME)=UPPER(:b1)";

}  // namespace

namespace statements {
constexpr statement v3_document_size{
    "v3_document_size", statement_kind::select_into,
    "select DOC_LENGTH ,'application/vnd.oracle-disco.wb' into :b0,:b1  from DIS_DOCS_ where "
    "(UPPER(trim(DOCUMENT_NAME))=UPPER(:b2) and UPPER(trim(OWNER))=UPPER(:b3))",
    v3_size_vars};
constexpr statement v4_owner_for_size{"v4_owner_for_size", statement_kind::select_into, owner_sql,
                                      owner_vars};
constexpr statement v4_document_size{
    "v4_document_size", statement_kind::select_into,
    "select DOC_LENGTH ,DOC_CONTENT_TYPE into :b0,:b1  from EUL4_DOCUMENTS where "
    "(UPPER(trim(DOC_NAME))=UPPER(:b2) and DOC_EU_ID=:b3)",
    v4_size_vars};
constexpr statement v3_document_content{
    "v3_document_content", statement_kind::select_into,
    "select DOCUMENT into :b0  from DIS_DOCS_ where (UPPER(DOCUMENT_NAME)=UPPER(:b1) and "
    "UPPER(OWNER)=UPPER(:b2))",
    v3_content_vars};
constexpr statement v4_owner_for_content{"v4_owner_for_content", statement_kind::select_into,
                                         owner_sql, owner_vars};
constexpr statement v4_document_content{
    "v4_document_content", statement_kind::select_into,
    "select DOC_DOCUMENT into :b0  from EUL4_DOCUMENTS where (UPPER(DOC_NAME)=UPPER(:b1) and "
    "DOC_EU_ID=:b2)",
    v4_content_vars};
constexpr statement v3_workbook_row{"v3_workbook_row", statement_kind::select_into, v3_row_sql,
                                    v3_row_vars};
constexpr statement v3_new_id{"v3_new_id", statement_kind::select_into,
                              "select EUL_ID_SEQ.nextval  into :b0  from DUAL ", new_id_vars};
constexpr statement v4_workbook_row{
    "v4_workbook_row", statement_kind::select_into,
    "select DOC_ID ,DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_LENGTH ,DOC_BATCH ,DOC_CONTENT_TYPE "
    ",DOC_ELEMENT_STATE ,DOC_CREATED_BY ,DOC_UPDATED_BY ,NOTM into "
    ":b0,:b1,:b2,:b3,:b4,:b5,:b6,:b7,:b8,:b9  from EUL4_DOCUMENTS where "
    "UPPER(DOC_NAME)=UPPER(:b10)",
    v4_row_vars};
constexpr statement v4_new_id{"v4_new_id", statement_kind::select_into,
                              "select EUL4_ID_SEQ.nextval  into :b0  from DUAL ", new_id_vars};
constexpr statement target_connect{"target_connect", statement_kind::connect, {}, connect_vars};
constexpr statement target_owner{"target_owner", statement_kind::select_into, target_owner_sql,
                                 target_owner_vars};
constexpr statement delete_access_privs{
    "delete_access_privs", statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where DOC_NAME=:b0)",
    doc_name_vars};
constexpr statement delete_documents{"delete_documents", statement_kind::delete_rows,
                                     "delete  from EUL4_DOCUMENTS  where DOC_NAME=:b0",
                                     doc_name_vars};
constexpr statement insert_document{
    "insert_document", statement_kind::insert,
    "insert into EUL4_DOCUMENTS "
    "(DOC_ID,DOC_NAME,DOC_DEVELOPER_KEY,DOC_LENGTH,DOC_BATCH,DOC_CONTENT_TYPE,DOC_CREATED_BY,"
    "DOC_UPDATED_BY,NOTM,DOC_EU_ID,doc_element_state,doc_created_date,doc_updated_date,doc_"
    "document) values (:b0,:b1,:b0,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,sysdate,sysdate,:b11)",
    insert_vars};
constexpr statement commit_load{"commit_load", statement_kind::commit_work, {}, {}};
constexpr statement source_connect{"source_connect", statement_kind::connect, {}, connect_vars};
constexpr statement commit_release{"commit_release", statement_kind::commit_work_release, {}, {}};
constexpr statement rollback_work{"rollback_work", statement_kind::rollback_work, {}, {}};
constexpr statement v4_list{
    "v4_list", statement_kind::select_rows,
    "select D.DOC_ID ,U.EU_USERNAME ,D.DOC_NAME ,TO_CHAR(coalesce(D.DOC_LENGTH,0)) "
    ",TO_CHAR(D.DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,coalesce(S.SHARE_COUNT,0) into "
    ":b0,:b1,:b2,:b3,:b4,:b5  from EUL4_DOCUMENTS D left join EUL4_EUL_USERS U on "
    "U.EU_ID=D.DOC_EU_ID left join (select GD_DOC_ID ,count(*) SHARE_COUNT  from "
    "EUL4_ACCESS_PRIVS where GD_DOC_ID is not null group by GD_DOC_ID) S on "
    "S.GD_DOC_ID=D.DOC_ID where ((:b6 is null or UPPER(U.EU_USERNAME)=UPPER(:b6)) and (:b8 is "
    "null or instr(UPPER(D.DOC_NAME),UPPER(:b8))>0)) order by UPPER(U.EU_USERNAME) nulls first "
    ",UPPER(D.DOC_NAME) ,D.DOC_ID",
    v4_list_vars};
constexpr statement v3_list{
    "v3_list", statement_kind::select_rows,
    "select OWNER ,DOCUMENT_NAME ,TO_CHAR(coalesce(DOC_LENGTH,0)) into :b0,:b1,:b2  from "
    "DIS_DOCS_ where ((:b3 is null or UPPER(OWNER)=UPPER(:b3)) and (:b5 is null or "
    "instr(UPPER(DOCUMENT_NAME),UPPER(:b5))>0)) order by UPPER(OWNER) ,UPPER(DOCUMENT_NAME) "
    ",OWNER ,DOCUMENT_NAME ,DOC_LENGTH",
    v3_list_vars};
constexpr statement read_back_copy{
    "read_back_copy", statement_kind::select_into,
    "select DOC_LENGTH ,DOC_DOCUMENT into :b0,:b1  from EUL4_DOCUMENTS where DOC_ID=:b2",
    read_back_vars};
// Of the rows that the replaced workbooks give one user or role, all but the first go: the
// copy then holds one row per user, and a key on user and document never refuses the move.
constexpr statement drop_repeated_shares{
    "drop_repeated_shares", statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where ((GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where (DOC_NAME=:b0 and DOC_ID<>:b1)) and AP_EU_ID is not null) and AP_ID not in (select "
    "min(AP_ID)  from EUL4_ACCESS_PRIVS where (GD_DOC_ID in (select DOC_ID  from "
    "EUL4_DOCUMENTS where (DOC_NAME=:b0 and DOC_ID<>:b1)) and AP_EU_ID is not null) group by "
    "AP_EU_ID))",
    replaced_vars};
constexpr statement move_shares_to_copy{
    "move_shares_to_copy", statement_kind::update_rows,
    "update EUL4_ACCESS_PRIVS  set GD_DOC_ID=:b0 where GD_DOC_ID in (select DOC_ID  from "
    "EUL4_DOCUMENTS where (DOC_NAME=:b1 and DOC_ID<>:b0))",
    move_shares_vars};
constexpr statement delete_replaced_documents{
    "delete_replaced_documents", statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where (DOC_NAME=:b0 and DOC_ID<>:b1)", delete_replaced_vars};
constexpr statement v4_set_row{
    "v4_set_row", statement_kind::select_into,
    "select DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_DESCRIPTION ,DOC_LENGTH ,DOC_BATCH ,DOC_CONTENT_TYPE "
    ",DOC_ELEMENT_STATE ,DOC_CREATED_BY ,TO_CHAR(DOC_CREATED_DATE,'YYYY-MM-DD HH24:MI:SS') "
    ",DOC_UPDATED_BY ,TO_CHAR(DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,NOTM into "
    ":b0,:b1,:b2,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,:b11  from EUL4_DOCUMENTS where DOC_ID=:b12",
    v4_set_row_vars};
constexpr statement v4_set_document{
    "v4_set_document", statement_kind::select_into,
    "select DOC_DOCUMENT into :b0  from EUL4_DOCUMENTS where DOC_ID=:b1", v4_set_document_vars};
constexpr statement v3_set_row{"v3_set_row", statement_kind::select_into, v3_row_sql,
                               v3_set_row_vars};
constexpr statement document_shares{
    "document_shares", statement_kind::select_rows,
    "select U.EU_USERNAME ,P.AP_TYPE ,P.AP_PRIV_LEVEL into :b0,:b1,:b2  from EUL4_ACCESS_PRIVS P "
    "left join EUL4_EUL_USERS U on U.EU_ID=P.AP_EU_ID where P.GD_DOC_ID=:b3 order by P.AP_ID",
    shares_vars};
// The ids of a whole set in one round trip.
constexpr statement v4_new_ids{
    "v4_new_ids", statement_kind::select_rows,
    "select EUL4_ID_SEQ.nextval  into :b0  from DUAL connect by level<=:b1", new_ids_vars};
constexpr statement v3_new_ids{
    "v3_new_ids", statement_kind::select_rows,
    "select EUL_ID_SEQ.nextval  into :b0  from DUAL connect by level<=:b1", new_ids_vars};
constexpr statement grantee_in_target{"grantee_in_target", statement_kind::select_into,
                                      target_owner_sql, grantee_vars};
constexpr statement insert_share{"insert_share", statement_kind::insert,
                                 "insert into EUL4_ACCESS_PRIVS "
                                 "(AP_ID,AP_TYPE,AP_EU_ID,GD_DOC_ID,AP_PRIV_LEVEL,AP_ELEMENT_STATE,"
                                 "NOTM) values (EUL4_ID_SEQ.nextval,:b0,:b1,:b2,:b3,0,0)",
                                 insert_share_vars};
// A grantee that the copy already holds a moved share of gets no second one.
constexpr statement insert_share_unless_held{
    "insert_share_unless_held", statement_kind::insert,
    "insert into EUL4_ACCESS_PRIVS "
    "(AP_ID,AP_TYPE,AP_EU_ID,GD_DOC_ID,AP_PRIV_LEVEL,AP_ELEMENT_STATE,"
    "NOTM) select EUL4_ID_SEQ.nextval ,:b0 ,:b1 ,:b2 ,:b3 ,0 ,0  from DUAL where not exists "
    "(select AP_ID  from EUL4_ACCESS_PRIVS where (GD_DOC_ID=:b4 and AP_EU_ID=:b5))",
    insert_share_unless_vars};
constexpr statement insert_set_document{
    "insert_set_document", statement_kind::insert,
    "insert into EUL4_DOCUMENTS "
    "(DOC_ID,DOC_NAME,DOC_DEVELOPER_KEY,DOC_LENGTH,DOC_BATCH,DOC_CONTENT_TYPE,DOC_CREATED_BY,"
    "DOC_UPDATED_BY,NOTM,DOC_EU_ID,doc_element_state,doc_description,doc_created_date,doc_"
    "updated_date,doc_document) values "
    "(:b0,:b1,:b0,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,:b11,sysdate,sysdate,:b12)",
    insert_set_vars};
constexpr statement begin_reading{"begin_reading", statement_kind::begin_reading, {}, {}};
constexpr statement end_reading{"end_reading", statement_kind::end_reading, {}, {}};
// What an Oracle session begins a reading with: every query then sees the state of its start.
constexpr statement read_only_transaction{
    "read_only_transaction", statement_kind::engine_text, "SET TRANSACTION READ ONLY", {}};
constexpr statement delete_owner_access_privs{
    "delete_owner_access_privs", statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where (DOC_NAME=:b0 and DOC_EU_ID=:b1))",
    owner_doc_name_vars};
constexpr statement delete_owner_documents{
    "delete_owner_documents", statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where (DOC_NAME=:b0 and DOC_EU_ID=:b1)", owner_doc_name_vars};
constexpr statement drop_owner_repeated_shares{
    "drop_owner_repeated_shares", statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where ((GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)) and AP_EU_ID is not null) and "
    "AP_ID not in (select min(AP_ID)  from EUL4_ACCESS_PRIVS where (GD_DOC_ID in (select DOC_ID  "
    "from EUL4_DOCUMENTS where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)) and AP_EU_ID "
    "is not null) group by AP_EU_ID))",
    owner_replaced_vars};
constexpr statement move_owner_shares_to_copy{
    "move_owner_shares_to_copy", statement_kind::update_rows,
    "update EUL4_ACCESS_PRIVS  set GD_DOC_ID=:b0 where GD_DOC_ID in (select DOC_ID  from "
    "EUL4_DOCUMENTS where ((DOC_NAME=:b1 and DOC_EU_ID=:b2) and DOC_ID<>:b0))",
    owner_move_shares_vars};
constexpr statement delete_owner_replaced_documents{
    "delete_owner_replaced_documents", statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)",
    owner_delete_replaced_vars};
}  // namespace statements

namespace {

constexpr const statement* every[] = {
    &statements::v3_document_size,
    &statements::v4_owner_for_size,
    &statements::v4_document_size,
    &statements::v3_document_content,
    &statements::v4_owner_for_content,
    &statements::v4_document_content,
    &statements::v3_workbook_row,
    &statements::v3_new_id,
    &statements::v4_workbook_row,
    &statements::v4_new_id,
    &statements::target_connect,
    &statements::target_owner,
    &statements::delete_access_privs,
    &statements::delete_documents,
    &statements::insert_document,
    &statements::commit_load,
    &statements::source_connect,
    &statements::commit_release,
    &statements::rollback_work,
    &statements::v4_list,
    &statements::v3_list,
    &statements::read_back_copy,
    &statements::drop_repeated_shares,
    &statements::move_shares_to_copy,
    &statements::delete_replaced_documents,
    &statements::v4_set_row,
    &statements::v4_set_document,
    &statements::v3_set_row,
    &statements::document_shares,
    &statements::v4_new_ids,
    &statements::v3_new_ids,
    &statements::grantee_in_target,
    &statements::insert_share,
    &statements::insert_share_unless_held,
    &statements::insert_set_document,
    &statements::begin_reading,
    &statements::end_reading,
    &statements::read_only_transaction,
    &statements::delete_owner_access_privs,
    &statements::delete_owner_documents,
    &statements::drop_owner_repeated_shares,
    &statements::move_owner_shares_to_copy,
    &statements::delete_owner_replaced_documents,
};

}  // namespace

std::span<const statement* const> every_statement() {
  return every;
}

}  // namespace eulcp
