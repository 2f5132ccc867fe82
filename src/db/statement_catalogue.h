// Every statement the program issues: each one entry here, a named object with its text and its
// host variables, checked against its text where it is defined.
#pragma once

#include <array>
#include <string_view>

#include "db/statement.h"
#include "db/statement_records.h"

namespace eulcp {

// What a copy's statements bind of the row it puts in.
template <auto Member>
inline constexpr auto copy_row_input = input<&workbook_copy::row, Member>;

namespace statement_texts {

inline constexpr std::string_view owner_sql =
    "select EU_ID into :b0  from EUL4_EUL_USERS where upper(EU_USERNAME)=upper(:b1)";
// A set's version 3 workbook gives what a single load takes of it: DIS_DOCS_ has no more.
inline constexpr std::string_view v3_row_sql =
    "select DOCUMENT_NAME ,DOC_LENGTH ,BATCH ,'application/vnd.oracle-disco.wb' ,MODIFIED_BY "
    ",MODIFIED_BY ,0 into :b0,:b1,:b2,:b3,:b4,:b5,:b6  from DIS_DOCS_ where "
    "(UPPER(DOCUMENT_NAME)=UPPER(:b7) and UPPER(OWNER)=UPPER(:b8))";
inline constexpr std::string_view target_owner_sql =
    "select EU_ID into :b0  from EUL4_EUL_USERS where UPPER(EU_USERNAME)=UPPER(:b1)";

}  // namespace statement_texts

namespace statements {
inline constexpr typed_statement<named_workbook_of_owner, document_size> v3_document_size{
    "v3_document_size",
    statement_kind::select_into,
    "select DOC_LENGTH ,'application/vnd.oracle-disco.wb' into :b0,:b1  from DIS_DOCS_ where "
    "(UPPER(trim(DOCUMENT_NAME))=UPPER(:b2) and UPPER(trim(OWNER))=UPPER(:b3))",
    {output<&document_size::length>, output<&document_size::content_type>,
     input<&named_workbook_of_owner::name>, input<&named_workbook_of_owner::owner>}};
inline constexpr typed_statement<user_name, found_eu_id> v4_owner_for_size{
    "v4_owner_for_size",
    statement_kind::select_into,
    statement_texts::owner_sql,
    {output<&found_eu_id::eu_id>, input<&user_name::name>}};
// A single dump finds its workbook once, by name: its document is then read by the id found.
// The name matches trimmed, as the index has it, and as stored, as the document's read always
// had it: a stored name with blanks around is no match.
inline constexpr typed_statement<named_workbook_of_eu_id, document_size> v4_document_size{
    "v4_document_size",
    statement_kind::select_into,
    "select DOC_LENGTH ,DOC_CONTENT_TYPE ,DOC_ID into :b0,:b1,:b2  from EUL4_DOCUMENTS where "
    "(UPPER(trim(DOC_NAME))=UPPER(:b3) and DOC_EU_ID=:b4 and UPPER(DOC_NAME)=UPPER(:b3))",
    {output<&document_size::length>, output<&document_size::content_type>,
     output<&document_size::doc_id>, input<&named_workbook_of_eu_id::name>,
     input<&named_workbook_of_eu_id::eu_id>, input<&named_workbook_of_eu_id::name>}};
inline constexpr typed_statement<named_workbook_of_owner, fetched_document> v3_document_content{
    "v3_document_content",
    statement_kind::select_into,
    "select DOCUMENT into :b0  from DIS_DOCS_ where (UPPER(DOCUMENT_NAME)=UPPER(:b1) and "
    "UPPER(OWNER)=UPPER(:b2))",
    {output<&fetched_document::document>, input<&named_workbook_of_owner::name>,
     input<&named_workbook_of_owner::owner>}};
// A single copy never uses the source's DOC_LENGTH: as text, any value the column holds fits.
inline constexpr typed_statement<named_workbook_of_owner, workbook_row> v3_workbook_row{
    "v3_workbook_row",
    statement_kind::select_into,
    statement_texts::v3_row_sql,
    {output<&workbook_row::doc_name>, output<&workbook_row::source_length_text>,
     output<&workbook_row::doc_batch>, output<&workbook_row::doc_content_type>,
     output<&workbook_row::doc_created_by>, output<&workbook_row::doc_updated_by>,
     output<&workbook_row::notm>, input<&named_workbook_of_owner::name>,
     input<&named_workbook_of_owner::owner>}};
inline constexpr typed_statement<named_workbook, workbook_row> v4_workbook_row{
    "v4_workbook_row",
    statement_kind::select_into,
    "select DOC_ID ,DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_LENGTH ,DOC_BATCH ,DOC_CONTENT_TYPE "
    ",DOC_ELEMENT_STATE ,DOC_CREATED_BY ,DOC_UPDATED_BY ,NOTM into "
    ":b0,:b1,:b2,:b3,:b4,:b5,:b6,:b7,:b8,:b9  from EUL4_DOCUMENTS where "
    "UPPER(DOC_NAME)=UPPER(:b10)",
    {output<&workbook_row::source_doc_id>, output<&workbook_row::doc_name>,
     output<&workbook_row::source_developer_key>, output<&workbook_row::source_length_text>,
     output<&workbook_row::doc_batch>, output<&workbook_row::doc_content_type>,
     output<&workbook_row::doc_element_state>, output<&workbook_row::doc_created_by>,
     output<&workbook_row::doc_updated_by>, output<&workbook_row::notm>,
     input<&named_workbook::name>}};
inline constexpr typed_statement<no_inputs, new_id> v4_new_id{
    "v4_new_id",
    statement_kind::select_into,
    "select EUL4_ID_SEQ.nextval  into :b0  from DUAL ",
    {output<&new_id::id>}};
inline constexpr typed_statement<logon, no_outputs> target_connect{
    "target_connect", statement_kind::connect, {}, {input<&logon::connect_string>}};
inline constexpr typed_statement<user_text, found_eu_id> target_owner{
    "target_owner",
    statement_kind::select_into,
    statement_texts::target_owner_sql,
    {output<&found_eu_id::eu_id>, input<&user_text::name>}};
inline constexpr typed_statement<workbook_copy, no_outputs> delete_access_privs{
    "delete_access_privs",
    statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where DOC_NAME=:b0)",
    {copy_row_input<&workbook_row::doc_name>}};
inline constexpr typed_statement<workbook_copy, no_outputs> delete_documents{
    "delete_documents",
    statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where DOC_NAME=:b0",
    {copy_row_input<&workbook_row::doc_name>}};
inline constexpr typed_statement<workbook_copy, no_outputs> insert_document{
    "insert_document",
    statement_kind::insert,
    "insert into EUL4_DOCUMENTS "
    "(DOC_ID,DOC_NAME,DOC_DEVELOPER_KEY,DOC_LENGTH,DOC_BATCH,DOC_CONTENT_TYPE,DOC_CREATED_BY,"
    "DOC_UPDATED_BY,NOTM,DOC_EU_ID,doc_element_state,doc_created_date,doc_updated_date,doc_"
    "document) values (:b0,:b1,:b0,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,sysdate,sysdate,:b11)",
    {copy_row_input<&workbook_row::new_doc_id>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::new_doc_id>, input<&workbook_copy::document_length>,
     copy_row_input<&workbook_row::doc_batch>, copy_row_input<&workbook_row::doc_content_type>,
     copy_row_input<&workbook_row::doc_created_by>, copy_row_input<&workbook_row::doc_updated_by>,
     copy_row_input<&workbook_row::notm>, copy_row_input<&workbook_row::target_eu_id>,
     copy_row_input<&workbook_row::doc_element_state>, input<&workbook_copy::document>}};
inline constexpr typed_statement<no_inputs, no_outputs> commit_load{"commit_load",
                                                                    statement_kind::commit_work};
inline constexpr typed_statement<logon, no_outputs> source_connect{
    "source_connect", statement_kind::connect, {}, {input<&logon::connect_string>}};
inline constexpr typed_statement<no_inputs, no_outputs> commit_release{
    "commit_release", statement_kind::commit_work_release};
inline constexpr typed_statement<no_inputs, no_outputs> rollback_work{
    "rollback_work", statement_kind::rollback_work};
// The filters of a list: an empty owner or name text binds NULL and keeps every row. The name
// is found as a plain substring, so that '_' and '%' in it are ordinary characters. DOC_LENGTH
// comes as its text, so that no value of the column, however large, fails the list.
inline constexpr typed_statement<list_filters, listed_workbook> v4_list{
    "v4_list",
    statement_kind::select_rows,
    "select D.DOC_ID ,U.EU_USERNAME ,D.DOC_NAME ,TO_CHAR(coalesce(D.DOC_LENGTH,0)) "
    ",TO_CHAR(D.DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,coalesce(S.SHARE_COUNT,0) into "
    ":b0,:b1,:b2,:b3,:b4,:b5  from EUL4_DOCUMENTS D left join EUL4_EUL_USERS U on "
    "U.EU_ID=D.DOC_EU_ID left join (select GD_DOC_ID ,count(*) SHARE_COUNT  from "
    "EUL4_ACCESS_PRIVS where GD_DOC_ID is not null group by GD_DOC_ID) S on "
    "S.GD_DOC_ID=D.DOC_ID where ((:b6 is null or UPPER(U.EU_USERNAME)=UPPER(:b6)) and (:b8 is "
    "null or instr(UPPER(D.DOC_NAME),UPPER(:b8))>0)) order by UPPER(U.EU_USERNAME) nulls first "
    ",UPPER(D.DOC_NAME) ,D.DOC_ID",
    {output<&listed_workbook::doc_id>, output<&listed_workbook::owner>,
     output<&listed_workbook::name>, output<&listed_workbook::bytes>,
     output<&listed_workbook::updated>, output<&listed_workbook::shares>,
     input<&list_filters::owner>, input<&list_filters::owner>, input<&list_filters::name>,
     input<&list_filters::name>}};
inline constexpr typed_statement<list_filters, listed_workbook> v3_list{
    "v3_list",
    statement_kind::select_rows,
    "select OWNER ,DOCUMENT_NAME ,TO_CHAR(coalesce(DOC_LENGTH,0)) into :b0,:b1,:b2  from "
    "DIS_DOCS_ where ((:b3 is null or UPPER(OWNER)=UPPER(:b3)) and (:b5 is null or "
    "instr(UPPER(DOCUMENT_NAME),UPPER(:b5))>0)) order by UPPER(OWNER) ,UPPER(DOCUMENT_NAME) "
    ",OWNER ,DOCUMENT_NAME ,DOC_LENGTH",
    {output<&listed_workbook::owner>, output<&listed_workbook::name>,
     output<&listed_workbook::bytes>, input<&list_filters::owner>, input<&list_filters::owner>,
     input<&list_filters::name>, input<&list_filters::name>}};
// The stored length comes with the document: a copy whose length says otherwise cannot be
// dumped, whatever its bytes.
inline constexpr typed_statement<workbook_id, copy_read_back> read_back_copy{
    "read_back_copy",
    statement_kind::select_by_key,
    "select DOC_LENGTH ,DOC_DOCUMENT into :b0,:b1  from EUL4_DOCUMENTS where DOC_ID=:b2",
    {output<&copy_read_back::length>, output<&copy_read_back::document>,
     input<&workbook_id::doc_id>}};
// Of the rows that the replaced workbooks give one user or role, all but the first go: the
// copy then holds one row per user, and a key on user and document never refuses the move.
inline constexpr typed_statement<workbook_copy, no_outputs> drop_repeated_shares{
    "drop_repeated_shares",
    statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where ((GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where (DOC_NAME=:b0 and DOC_ID<>:b1)) and AP_EU_ID is not null) and AP_ID not in (select "
    "min(AP_ID)  from EUL4_ACCESS_PRIVS where (GD_DOC_ID in (select DOC_ID  from "
    "EUL4_DOCUMENTS where (DOC_NAME=:b0 and DOC_ID<>:b1)) and AP_EU_ID is not null) group by "
    "AP_EU_ID))",
    {copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::new_doc_id>,
     copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, no_outputs> move_shares_to_copy{
    "move_shares_to_copy",
    statement_kind::update_rows,
    "update EUL4_ACCESS_PRIVS  set GD_DOC_ID=:b0 where GD_DOC_ID in (select DOC_ID  from "
    "EUL4_DOCUMENTS where (DOC_NAME=:b1 and DOC_ID<>:b0))",
    {copy_row_input<&workbook_row::new_doc_id>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, no_outputs> delete_replaced_documents{
    "delete_replaced_documents",
    statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where (DOC_NAME=:b0 and DOC_ID<>:b1)",
    {copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::new_doc_id>}};
// A set's workbook is found by the id its list gave; the descriptive columns go to its manifest.
inline constexpr typed_statement<workbook_id, workbook_row> v4_set_row{
    "v4_set_row",
    statement_kind::select_by_key,
    "select DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_DESCRIPTION ,DOC_LENGTH ,DOC_BATCH ,DOC_CONTENT_TYPE "
    ",DOC_ELEMENT_STATE ,DOC_CREATED_BY ,TO_CHAR(DOC_CREATED_DATE,'YYYY-MM-DD HH24:MI:SS') "
    ",DOC_UPDATED_BY ,TO_CHAR(DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,NOTM into "
    ":b0,:b1,:b2,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,:b11  from EUL4_DOCUMENTS where DOC_ID=:b12",
    {output<&workbook_row::doc_name>, output<&workbook_row::source_developer_key>,
     output<&workbook_row::doc_description>, output<&workbook_row::source_length_text>,
     output<&workbook_row::batch_text>, output<&workbook_row::doc_content_type>,
     output<&workbook_row::element_state_text>, output<&workbook_row::doc_created_by>,
     output<&workbook_row::doc_created_date>, output<&workbook_row::doc_updated_by>,
     output<&workbook_row::doc_updated_date>, output<&workbook_row::notm_text>,
     input<&workbook_id::doc_id>}};
inline constexpr typed_statement<workbook_id, fetched_document> v4_set_document{
    "v4_set_document",
    statement_kind::select_by_key,
    "select DOC_DOCUMENT into :b0  from EUL4_DOCUMENTS where DOC_ID=:b1",
    {output<&fetched_document::document>, input<&workbook_id::doc_id>}};
// A set's version 3 workbook: a single load's columns. As in a single copy, DOC_LENGTH comes as
// text and is never read: the document tells its own length.
inline constexpr typed_statement<named_workbook_of_owner, workbook_row> v3_set_row{
    "v3_set_row",
    statement_kind::select_into,
    statement_texts::v3_row_sql,
    {output<&workbook_row::doc_name>, output<&workbook_row::source_length_text>,
     output<&workbook_row::batch_text>, output<&workbook_row::doc_content_type>,
     output<&workbook_row::doc_created_by>, output<&workbook_row::doc_updated_by>,
     output<&workbook_row::notm_text>, input<&named_workbook_of_owner::name>,
     input<&named_workbook_of_owner::owner>}};
inline constexpr typed_statement<workbook_id, share_row> document_shares{
    "document_shares",
    statement_kind::select_rows,
    "select U.EU_USERNAME ,P.AP_TYPE ,P.AP_PRIV_LEVEL into :b0,:b1,:b2  from EUL4_ACCESS_PRIVS P "
    "left join EUL4_EUL_USERS U on U.EU_ID=P.AP_EU_ID where P.GD_DOC_ID=:b3 order by P.AP_ID",
    {output<&share_row::grantee>, output<&share_row::ap_type>, output<&share_row::priv_level>,
     input<&workbook_id::doc_id>}};
// The ids of a whole set in one round trip.
inline constexpr typed_statement<id_count, new_id> v4_new_ids{
    "v4_new_ids",
    statement_kind::select_rows,
    "select EUL4_ID_SEQ.nextval  into :b0  from DUAL connect by level<=:b1",
    {output<&new_id::id>, input<&id_count::count>}};
inline constexpr typed_statement<user_name, found_eu_id> grantee_in_target{
    "grantee_in_target",
    statement_kind::select_into,
    statement_texts::target_owner_sql,
    {output<&found_eu_id::eu_id>, input<&user_name::name>}};
inline constexpr typed_statement<new_share, no_outputs> insert_share{
    "insert_share",
    statement_kind::insert,
    "insert into EUL4_ACCESS_PRIVS "
    "(AP_ID,AP_TYPE,AP_EU_ID,GD_DOC_ID,AP_PRIV_LEVEL,AP_ELEMENT_STATE,"
    "NOTM) values (EUL4_ID_SEQ.nextval,:b0,:b1,:b2,:b3,0,0)",
    {input<&new_share::ap_type>, input<&new_share::grantee_eu_id>, input<&new_share::doc_id>,
     input<&new_share::priv_level>}};
// A grantee that the copy already holds a moved share of gets no second one.
inline constexpr typed_statement<new_share, no_outputs> insert_share_unless_held{
    "insert_share_unless_held",
    statement_kind::insert,
    "insert into EUL4_ACCESS_PRIVS "
    "(AP_ID,AP_TYPE,AP_EU_ID,GD_DOC_ID,AP_PRIV_LEVEL,AP_ELEMENT_STATE,"
    "NOTM) select EUL4_ID_SEQ.nextval ,:b0 ,:b1 ,:b2 ,:b3 ,0 ,0  from DUAL where not exists "
    "(select AP_ID  from EUL4_ACCESS_PRIVS where (GD_DOC_ID=:b4 and AP_EU_ID=:b5))",
    {input<&new_share::ap_type>, input<&new_share::grantee_eu_id>, input<&new_share::doc_id>,
     input<&new_share::priv_level>, input<&new_share::doc_id>, input<&new_share::grantee_eu_id>}};
// A set's copy carries the description too, so that a folder restores what it holds, and its
// numbers as text, so that a NULL stays NULL.
inline constexpr typed_statement<workbook_copy, no_outputs> insert_set_document{
    "insert_set_document",
    statement_kind::insert,
    "insert into EUL4_DOCUMENTS "
    "(DOC_ID,DOC_NAME,DOC_DEVELOPER_KEY,DOC_LENGTH,DOC_BATCH,DOC_CONTENT_TYPE,DOC_CREATED_BY,"
    "DOC_UPDATED_BY,NOTM,DOC_EU_ID,doc_element_state,doc_description,doc_created_date,doc_"
    "updated_date,doc_document) values "
    "(:b0,:b1,:b0,:b3,:b4,:b5,:b6,:b7,:b8,:b9,:b10,:b11,sysdate,sysdate,:b12)",
    {copy_row_input<&workbook_row::new_doc_id>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::new_doc_id>, input<&workbook_copy::document_length>,
     copy_row_input<&workbook_row::batch_text>, copy_row_input<&workbook_row::doc_content_type>,
     copy_row_input<&workbook_row::doc_created_by>, copy_row_input<&workbook_row::doc_updated_by>,
     copy_row_input<&workbook_row::notm_text>, copy_row_input<&workbook_row::target_eu_id>,
     copy_row_input<&workbook_row::element_state_text>,
     copy_row_input<&workbook_row::doc_description>, input<&workbook_copy::document>}};
inline constexpr typed_statement<no_inputs, no_outputs> begin_reading{
    "begin_reading", statement_kind::begin_reading};
inline constexpr typed_statement<no_inputs, no_outputs> end_reading{"end_reading",
                                                                    statement_kind::end_reading};
// What an Oracle session sets right after its logon: `=`, ORDER BY and the deletes by name then
// compare bytes, whatever NLS_LANG, NLS_COMP or NLS_SORT the client's environment holds.
inline constexpr typed_statement<no_inputs, no_outputs> binary_comparison{
    "binary_comparison", statement_kind::engine_text,
    "ALTER SESSION SET NLS_COMP=BINARY NLS_SORT=BINARY"};
// What an Oracle session asks once before it writes a name: its database's character set.
inline constexpr typed_statement<no_inputs, database_charset> database_character_set{
    "database_character_set",
    statement_kind::engine_text,
    "select VALUE into :b0  from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_CHARACTERSET'",
    {output<&database_charset::name>}};
// A name as a database of another character set than Unicode would store it.
inline constexpr typed_statement<name_to_store, stored_name> name_as_stored{
    "name_as_stored",
    statement_kind::engine_text,
    "select :b0 into :b1  from DUAL",
    {input<&name_to_store::name>, output<&stored_name::name>}};
// What an Oracle session begins a reading with: every query then sees the state of its start.
inline constexpr typed_statement<no_inputs, no_outputs> read_only_transaction{
    "read_only_transaction", statement_kind::engine_text, "SET TRANSACTION READ ONLY"};
// A set replaces only the workbooks of its copy's name that its owner holds.
inline constexpr typed_statement<workbook_copy, no_outputs> delete_owner_access_privs{
    "delete_owner_access_privs",
    statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where (DOC_NAME=:b0 and DOC_EU_ID=:b1))",
    {copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::target_eu_id>}};
inline constexpr typed_statement<workbook_copy, no_outputs> delete_owner_documents{
    "delete_owner_documents",
    statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where (DOC_NAME=:b0 and DOC_EU_ID=:b1)",
    {copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::target_eu_id>}};
inline constexpr typed_statement<workbook_copy, no_outputs> drop_owner_repeated_shares{
    "drop_owner_repeated_shares",
    statement_kind::delete_rows,
    "delete  from EUL4_ACCESS_PRIVS  where ((GD_DOC_ID in (select DOC_ID  from EUL4_DOCUMENTS "
    "where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)) and AP_EU_ID is not null) and "
    "AP_ID not in (select min(AP_ID)  from EUL4_ACCESS_PRIVS where (GD_DOC_ID in (select DOC_ID  "
    "from EUL4_DOCUMENTS where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)) and AP_EU_ID "
    "is not null) group by AP_EU_ID))",
    {copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::target_eu_id>,
     copy_row_input<&workbook_row::new_doc_id>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::target_eu_id>, copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, no_outputs> move_owner_shares_to_copy{
    "move_owner_shares_to_copy",
    statement_kind::update_rows,
    "update EUL4_ACCESS_PRIVS  set GD_DOC_ID=:b0 where GD_DOC_ID in (select DOC_ID  from "
    "EUL4_DOCUMENTS where ((DOC_NAME=:b1 and DOC_EU_ID=:b2) and DOC_ID<>:b0))",
    {copy_row_input<&workbook_row::new_doc_id>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::target_eu_id>, copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, no_outputs> delete_owner_replaced_documents{
    "delete_owner_replaced_documents",
    statement_kind::delete_rows,
    "delete  from EUL4_DOCUMENTS  where ((DOC_NAME=:b0 and DOC_EU_ID=:b1) and DOC_ID<>:b2)",
    {copy_row_input<&workbook_row::doc_name>, copy_row_input<&workbook_row::target_eu_id>,
     copy_row_input<&workbook_row::new_doc_id>}};
// A set shows each copy's owner as the target spells it: the name comes with the id.
inline constexpr typed_statement<user_text, found_owner> set_target_owner{
    "set_target_owner",
    statement_kind::select_into,
    "select EU_ID ,EU_USERNAME into :b0,:b1  from EUL4_EUL_USERS where "
    "UPPER(EU_USERNAME)=UPPER(:b2)",
    {output<&found_owner::eu_id>, output<&found_owner::name>, input<&user_text::name>}};
// The checks of a copy's changes inside its transaction: a trigger or a rule may drop a DELETE or
// an UPDATE as it may an INSERT, and each says so by finding a row. A replaced workbook left
// beside its copy, a share still on a workbook to be deleted, two shares for one grantee on the
// copy, a share inserted for the copy that is not there.
inline constexpr typed_statement<workbook_copy, found_one> replaced_documents_left{
    "replaced_documents_left",
    statement_kind::select_into,
    "select 1 into :b0  from DUAL where exists (select D.DOC_ID  from EUL4_DOCUMENTS D where "
    "(D.DOC_NAME=:b1 and D.DOC_ID<>:b2))",
    {output<&found_one::one>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, found_one> owner_replaced_documents_left{
    "owner_replaced_documents_left",
    statement_kind::select_into,
    "select 1 into :b0  from DUAL where exists (select D.DOC_ID  from EUL4_DOCUMENTS D where "
    "((D.DOC_NAME=:b1 and D.DOC_EU_ID=:b2) and D.DOC_ID<>:b3))",
    {output<&found_one::one>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::target_eu_id>, copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, found_one> replaced_shares_left{
    "replaced_shares_left",
    statement_kind::select_into,
    "select 1 into :b0  from DUAL where exists (select S.AP_ID  from EUL4_ACCESS_PRIVS S where "
    "S.GD_DOC_ID in (select D.DOC_ID  from EUL4_DOCUMENTS D where (D.DOC_NAME=:b1 and "
    "D.DOC_ID<>:b2)))",
    {output<&found_one::one>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, found_one> owner_replaced_shares_left{
    "owner_replaced_shares_left",
    statement_kind::select_into,
    "select 1 into :b0  from DUAL where exists (select S.AP_ID  from EUL4_ACCESS_PRIVS S where "
    "S.GD_DOC_ID in (select D.DOC_ID  from EUL4_DOCUMENTS D where ((D.DOC_NAME=:b1 and "
    "D.DOC_EU_ID=:b2) and D.DOC_ID<>:b3)))",
    {output<&found_one::one>, copy_row_input<&workbook_row::doc_name>,
     copy_row_input<&workbook_row::target_eu_id>, copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<workbook_copy, found_one> copy_shares_repeated{
    "copy_shares_repeated",
    statement_kind::select_into,
    "select 1 into :b0  from DUAL where exists (select S.AP_EU_ID  from EUL4_ACCESS_PRIVS S where "
    "(S.GD_DOC_ID=:b1 and S.AP_EU_ID is not null) group by S.AP_EU_ID having count(*)>1)",
    {output<&found_one::one>, copy_row_input<&workbook_row::new_doc_id>}};
inline constexpr typed_statement<new_share, found_one> share_missing{
    "share_missing",
    statement_kind::select_into,
    "select 1 into :b0  from DUAL where not exists (select S.AP_ID  from EUL4_ACCESS_PRIVS S "
    "where (S.GD_DOC_ID=:b1 and S.AP_EU_ID=:b2))",
    {output<&found_one::one>, input<&new_share::doc_id>, input<&new_share::grantee_eu_id>}};

// Every entry above: what looks at all of them (the tests) takes them from here. An entry left
// out of this list fails a test.
inline constexpr auto every_statement = std::to_array<const statement*>({
    &v3_document_size.untyped,
    &v4_owner_for_size.untyped,
    &v4_document_size.untyped,
    &v3_document_content.untyped,
    &v3_workbook_row.untyped,
    &v4_workbook_row.untyped,
    &v4_new_id.untyped,
    &target_connect.untyped,
    &target_owner.untyped,
    &delete_access_privs.untyped,
    &delete_documents.untyped,
    &insert_document.untyped,
    &commit_load.untyped,
    &source_connect.untyped,
    &commit_release.untyped,
    &rollback_work.untyped,
    &v4_list.untyped,
    &v3_list.untyped,
    &read_back_copy.untyped,
    &drop_repeated_shares.untyped,
    &move_shares_to_copy.untyped,
    &delete_replaced_documents.untyped,
    &v4_set_row.untyped,
    &v4_set_document.untyped,
    &v3_set_row.untyped,
    &document_shares.untyped,
    &v4_new_ids.untyped,
    &grantee_in_target.untyped,
    &insert_share.untyped,
    &insert_share_unless_held.untyped,
    &insert_set_document.untyped,
    &begin_reading.untyped,
    &end_reading.untyped,
    &binary_comparison.untyped,
    &database_character_set.untyped,
    &name_as_stored.untyped,
    &read_only_transaction.untyped,
    &delete_owner_access_privs.untyped,
    &delete_owner_documents.untyped,
    &drop_owner_repeated_shares.untyped,
    &move_owner_shares_to_copy.untyped,
    &delete_owner_replaced_documents.untyped,
    &set_target_owner.untyped,
    &replaced_documents_left.untyped,
    &owner_replaced_documents_left.untyped,
    &replaced_shares_left.untyped,
    &owner_replaced_shares_left.untyped,
    &copy_shares_repeated.untyped,
    &share_missing.untyped,
});

}  // namespace statements

}  // namespace eulcp
