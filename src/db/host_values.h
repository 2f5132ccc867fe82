// Every value that a statement reads or fills, in one plain record owned by the run.
#pragma once

#include <cstdint>

#include "db/host_types.h"

namespace eulcp {

// What the load fetches from the source row and the sequence, then inserts.
struct workbook_row {
  std::int32_t source_doc_id = 0;
  varchar<255> doc_name;
  varchar<255> source_developer_key;
  std::int32_t source_doc_length = 0;
  std::int32_t doc_batch = 0;
  varchar<255> doc_content_type;
  std::int32_t doc_element_state = 0;
  varchar<255> doc_created_by;
  varchar<255> doc_updated_by;
  std::int32_t notm = 0;
  std::int32_t new_doc_id = 0;
  std::int32_t target_eu_id = 0;
  // What a set's dump writes to its manifest besides the columns a copy inserts.
  varchar<4000> doc_description;
  varchar<255> doc_created_date;
  varchar<255> doc_updated_date;
  // The source's DOC_LENGTH as a single copy fetches it, and never reads.
  varchar<40> source_length_text;
};

// One share (EUL4_ACCESS_PRIVS row) of a source workbook, and the target's user or role of its
// grantee's name.
struct share_row {
  varchar<255> grantee;
  varchar<255> ap_type;
  std::int32_t priv_level = 0;
  std::int32_t grantee_eu_id = 0;
};

// One row of a list, as each fetch leaves it; a version 3 list fills owner, name and bytes.
struct listed_workbook {
  std::int32_t doc_id = 0;
  varchar<255> owner;
  varchar<255> name;
  varchar<255> bytes;  // DOC_LENGTH's decimal text: the column may hold more than 32 bits
  varchar<255> updated;
  std::int32_t shares = 0;
};

struct host_values {
  varchar<50> connect_string;
  varchar<255> source_schema;
  std::int32_t document_length = 0;
  std::int32_t source_eu_id = 0;
  varchar<100> content_type;
  document_block document_buffer;
  workbook_row row;
  // The copy as the target holds it, read back to be compared with the file.
  document_block read_back;
  std::int32_t read_back_length = 0;  // its DOC_LENGTH
  // The owner that a list keeps (fromschema=); empty keeps every owner.
  varchar<255> owner_filter;
  listed_workbook listed;
  share_row share;
  // How many ids a set takes from the sequence in one step.
  std::int32_t id_count = 0;
  // The CHARZ inputs: the workbook= and toschema= texts.
  const char* workbook_name = "";
  const char* target_owner = "";
};

}  // namespace eulcp
