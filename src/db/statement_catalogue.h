// Every statement the program issues, each a named object with its host variables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "db/host_types.h"
#include "db/host_values.h"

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

// What a host variable's C++ type says of it to the client.
template <class T>
struct host_type_of;
template <>
struct host_type_of<std::int32_t> {
  static constexpr host_type type = host_type::integer;
  static constexpr std::int32_t capacity = 0;
};
template <std::size_t N>
struct host_type_of<varchar<N>> {
  static constexpr host_type type = host_type::varchar;
  static constexpr std::int32_t capacity = static_cast<std::int32_t>(N);
};
template <>
struct host_type_of<document_block> {
  static constexpr host_type type = host_type::long_varraw;
  static constexpr std::int32_t capacity = document_capacity;
};
template <>
struct host_type_of<const char*> {
  static constexpr host_type type = host_type::charz;
  static constexpr std::int32_t capacity = 0;
};

// One host variable of a statement: the member of the run's values it stands for, with the type
// and capacity that member's own type gives it, so that no declared type can disagree with it.
struct host_variable_descriptor {
  direction dir;
  host_type type;
  std::int32_t capacity;  // characters or bytes; 0 for INTEGER and CHARZ
  // The member itself: an std::int32_t, a varchar, a document_block or the const char* of a CHARZ.
  void* (*member)(host_values&);
};

namespace host_binding {

template <auto Member, auto... Rest>
constexpr auto& member_at(auto& owner) {
  auto& m = owner.*Member;
  if constexpr (sizeof...(Rest) == 0)
    return m;
  else
    return member_at<Rest...>(m);
}

template <auto... Path>
void* address_of(host_values& values) {
  return &member_at<Path...>(values);
}

template <direction Dir, auto... Path>
constexpr host_variable_descriptor variable() {
  using type = std::remove_cvref_t<decltype(member_at<Path...>(std::declval<host_values&>()))>;
  static_assert(Dir == direction::in || host_type_of<type>::type != host_type::charz,
                "a CHARZ is an input");
  return {Dir, host_type_of<type>::type, host_type_of<type>::capacity, &address_of<Path...>};
}

}  // namespace host_binding

// An input or an output of a statement: a member of host_values, or a member of one of its
// members (`input<&host_values::row, &workbook_row::doc_name>`).
template <auto... Path>
inline constexpr host_variable_descriptor input = host_binding::variable<direction::in, Path...>();
template <auto... Path>
inline constexpr host_variable_descriptor output =
    host_binding::variable<direction::out, Path...>();

struct statement {
  std::string_view name;
  statement_kind kind;
  std::string_view sql;  // empty for CONNECT and the transaction statements
  std::span<const host_variable_descriptor> variables;
};

namespace statements {
extern const statement v3_document_size;
extern const statement v4_owner_for_size;
extern const statement v4_document_size;
extern const statement v3_document_content;
extern const statement v4_owner_for_content;
extern const statement v4_document_content;
extern const statement v3_workbook_row;
extern const statement v3_new_id;
extern const statement v4_workbook_row;
extern const statement v4_new_id;
extern const statement target_connect;
extern const statement target_owner;
extern const statement delete_access_privs;
extern const statement delete_documents;
extern const statement insert_document;
extern const statement commit_load;
extern const statement source_connect;
extern const statement commit_release;
extern const statement rollback_work;
extern const statement v4_list;
extern const statement v3_list;
extern const statement read_back_copy;
extern const statement drop_repeated_shares;
extern const statement move_shares_to_copy;
extern const statement delete_replaced_documents;
extern const statement v4_set_row;
extern const statement v4_set_document;
extern const statement v3_set_row;
extern const statement document_shares;
extern const statement v4_new_ids;
extern const statement v3_new_ids;
extern const statement grantee_in_target;
extern const statement insert_share;
extern const statement insert_share_unless_held;
extern const statement insert_set_document;
extern const statement begin_reading;
extern const statement end_reading;
extern const statement read_only_transaction;
extern const statement delete_owner_access_privs;
extern const statement delete_owner_documents;
extern const statement drop_owner_repeated_shares;
extern const statement move_owner_shares_to_copy;
extern const statement delete_owner_replaced_documents;
}  // namespace statements

// Every statement above, in the order they are declared.
std::span<const statement* const> every_statement();

}  // namespace eulcp
