// The records that statements bind and fill: each statement takes one input record and fills one
// output row, and its host variables are members of those two. Every number is 8 bytes: ids,
// EU_IDs and lengths are NUMBER(10) columns, which pass 2^31.
#pragma once

#include <cstdint>

#include "db/host_types.h"

namespace eulcp {

// A statement that binds nothing, or fills nothing.
struct no_inputs {};
struct no_outputs {};

// What a source read fetches of a workbook row, and what a copy of it inserts.
struct workbook_row {
  std::int64_t source_doc_id = 0;
  varchar<255> doc_name{};
  varchar<255> source_developer_key{};
  std::int64_t doc_batch = 0;
  varchar<255> doc_content_type{};
  std::int64_t doc_element_state = 0;
  varchar<255> doc_created_by{};
  varchar<255> doc_updated_by{};
  std::int64_t notm = 0;
  std::int64_t new_doc_id = 0;
  std::int64_t target_eu_id = 0;
  // A set keeps a NULL number NULL: its batch, element state and NOTM travel as their decimal
  // text, empty for NULL. A single copy takes the numbers above, NULL as 0.
  varchar<20> batch_text{};
  varchar<20> element_state_text{};
  varchar<20> notm_text{};
  // What a set's dump writes to its manifest besides the columns a copy inserts.
  varchar<4000> doc_description{};
  varchar<255> doc_created_date{};
  varchar<255> doc_updated_date{};
  // The source's DOC_LENGTH as a copy fetches it, and never reads: it may be wrong.
  varchar<40> source_length_text{};
};

// A copy as the target receives it: its row (name, id and owner already the copy's), and its
// document as the caller gives it in pieces.
struct workbook_copy {
  workbook_row row{};
  std::int64_t document_length = 0;
  document_input* document = nullptr;
};

// One share (EUL4_ACCESS_PRIVS row) of a source workbook.
struct share_row {
  varchar<255> grantee{};
  varchar<255> ap_type{};
  std::int64_t priv_level = 0;
};

// A share that a copy is given in the target, its grantee found there.
struct new_share {
  varchar<255> ap_type{};
  std::int64_t grantee_eu_id = 0;
  std::int64_t doc_id = 0;
  std::int64_t priv_level = 0;
};

// One row of a list, as each fetch leaves it; a version 3 list fills owner, name and bytes.
struct listed_workbook {
  std::int64_t doc_id = 0;
  varchar<255> owner{};
  varchar<255> name{};
  varchar<255> bytes{};  // DOC_LENGTH's decimal text: the column may hold more than 32 bits
  varchar<255> updated{};
  std::int64_t shares = 0;
};

// The filters of a list: an empty owner or name keeps every row.
struct list_filters {
  varchar<255> owner{};
  const char* name = "";
};

// A workbook by the name a user gave (workbook=), alone, with its owner's name (a version 3 EUL)
// or with its owner's EU_ID.
struct named_workbook {
  const char* name = "";
};
struct named_workbook_of_owner {
  const char* name = "";
  varchar<255> owner{};
};
struct named_workbook_of_eu_id {
  const char* name = "";
  std::int64_t eu_id = 0;
};

// A workbook by its DOC_ID.
struct workbook_id {
  std::int64_t doc_id = 0;
};

// A user or role by its name, as the run was given it (toschema=) or as an EUL holds it.
struct user_text {
  const char* name = "";
};
struct user_name {
  varchar<255> name{};
};

// A check's row: there only when what it looks for is.
struct found_one {
  std::int64_t one = 0;
};

// What a lookup of a user or role finds.
struct found_eu_id {
  std::int64_t eu_id = 0;
};
// A copy's owner as the EUL that receives it holds it: its id, and its name as spelt there.
struct found_owner {
  std::int64_t eu_id = 0;
  varchar<255> name{};
};

struct logon {
  varchar<50> connect_string{};
};

struct id_count {
  std::int64_t count = 0;
};
struct new_id {
  std::int64_t id = 0;
};

// What a dump learns of the document before it is read.
struct document_size {
  std::int64_t length = 0;
  varchar<100> content_type{};
  std::int64_t doc_id = 0;  // a version 3 EUL has none
};

// The database's character set, as Oracle names it (AL32UTF8, WE8ISO8859P1).
struct database_charset {
  varchar<30> name{};
};
// A name sent to the database and read back as it would store it.
struct name_to_store {
  varchar<255> name{};
};
struct stored_name {
  varchar<255> name{};
};

// A document fetched into the caller's output.
struct fetched_document {
  document_output* document = nullptr;
};

// A copy read back: its stored length and its document, into the caller's output.
struct copy_read_back {
  std::int64_t length = 0;
  document_output* document = nullptr;
};

}  // namespace eulcp
