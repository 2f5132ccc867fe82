// The fixed table of every statement the program issues, with its host variables.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "db/host_types.h"

namespace eulcp {

enum class statement_kind : std::uint8_t {
  select_into,
  select_rows,  // a query of any number of rows, each handed over as it is fetched
  insert,
  update_rows,
  delete_rows,
  connect,
  commit_work,
  commit_work_release,
  rollback_work,
  begin_reading,
  end_reading,
  // A text the engine runs itself where it needs one, never a statement the program issues.
  engine_text,
};

enum class direction : std::uint8_t { in, out };

// The process-wide value a host variable binds (fields of host_values).
enum class slot : std::uint8_t {
  connect_string,
  source_schema,
  document_length,
  source_eu_id,
  content_type,
  document_buffer,
  workbook_name,
  target_owner,
  source_doc_id,
  doc_name,
  source_developer_key,
  source_doc_length,
  doc_batch,
  doc_content_type,
  doc_element_state,
  doc_created_by,
  doc_updated_by,
  notm,
  new_doc_id,
  target_eu_id,
  owner_filter,
  listed_doc_id,
  listed_owner,
  listed_name,
  listed_bytes,
  listed_updated,
  listed_shares,
  read_back_buffer,
  doc_description,
  doc_created_date,
  doc_updated_date,
  share_grantee,
  share_type,
  share_priv_level,
  grantee_eu_id,
  id_count,
  read_back_length,
  source_length_text,
};

struct host_variable_descriptor {
  direction dir;
  host_type type;
  std::int32_t capacity;  // characters or bytes; 0 for INTEGER and CHARZ
  slot value;
};

struct statement_descriptor {
  statement_kind kind;
  std::string_view sql;  // empty for CONNECT and the transaction statements
  std::span<const host_variable_descriptor> variables;
};

inline constexpr int statement_count = 43;

// Statement numbers that callers name.
namespace stmt {
inline constexpr int v3_document_size = 1;
inline constexpr int v4_owner_for_size = 2;
inline constexpr int v4_document_size = 3;
inline constexpr int v3_document_content = 4;
inline constexpr int v4_owner_for_content = 5;
inline constexpr int v4_document_content = 6;
inline constexpr int v3_workbook_row = 7;
inline constexpr int v3_new_id = 8;
inline constexpr int v4_workbook_row = 9;
inline constexpr int v4_new_id = 10;
inline constexpr int target_connect = 11;
inline constexpr int target_owner = 12;
inline constexpr int delete_access_privs = 13;
inline constexpr int delete_documents = 14;
inline constexpr int insert_document = 15;
inline constexpr int commit_load = 16;
inline constexpr int source_connect = 17;
inline constexpr int commit_release = 18;
inline constexpr int rollback_work = 19;
inline constexpr int v4_list = 20;
inline constexpr int v3_list = 21;
inline constexpr int read_back_copy = 22;
inline constexpr int drop_repeated_shares = 23;
inline constexpr int move_shares_to_copy = 24;
inline constexpr int delete_replaced_documents = 25;
inline constexpr int v4_set_row = 26;
inline constexpr int v4_set_document = 27;
inline constexpr int v3_set_row = 28;
inline constexpr int document_shares = 29;
inline constexpr int v4_new_ids = 30;
inline constexpr int v3_new_ids = 31;
inline constexpr int grantee_in_target = 32;
inline constexpr int insert_share = 33;
inline constexpr int insert_share_unless_held = 34;
inline constexpr int insert_set_document = 35;
inline constexpr int begin_reading = 36;
inline constexpr int end_reading = 37;
inline constexpr int read_only_transaction = 38;
inline constexpr int delete_owner_access_privs = 39;
inline constexpr int delete_owner_documents = 40;
inline constexpr int drop_owner_repeated_shares = 41;
inline constexpr int move_owner_shares_to_copy = 42;
inline constexpr int delete_owner_replaced_documents = 43;
}  // namespace stmt

// Entry n (1 to statement_count); n outside that range is a programming error.
const statement_descriptor& statement_catalogue(int n);

}  // namespace eulcp
