// A statement as a named object: its text, and its host variables as members of the input record
// it takes and of the output row it fills. A statement whose host variables do not fit its text
// does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "db/host_types.h"
#include "db/sql_lexer.h"
#include "db/statement_records.h"

namespace eulcp {

enum class statement_kind : std::uint8_t {
  select_into,
  // A single-row SELECT by a unique key (DOC_ID), which no second row can answer.
  select_by_key,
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

// What a host variable's C++ type says of it to the client. A document is the caller's input or
// output, pointed at from the record, which goes in pieces.
template <class T>
struct host_type_of;
template <>
struct host_type_of<std::int64_t> {
  static constexpr host_type type = host_type::integer;
  static constexpr std::int32_t capacity = 0;
};
template <std::size_t N>
struct host_type_of<varchar<N>> {
  static constexpr host_type type = host_type::varchar;
  static constexpr std::int32_t capacity = static_cast<std::int32_t>(N);
};
template <>
struct host_type_of<document_output*> {
  static constexpr host_type type = host_type::long_varraw;
  static constexpr std::int32_t capacity = 0;
};
template <>
struct host_type_of<document_input*> {
  static constexpr host_type type = host_type::long_varraw;
  static constexpr std::int32_t capacity = 0;
};
template <>
struct host_type_of<const char*> {
  static constexpr host_type type = host_type::charz;
  static constexpr std::int32_t capacity = 0;
};

// One host variable of a statement: the member it stands for, in the input record for an input
// and in the output row for an output, with the type and capacity that member's own type gives
// it, so that no declared type can disagree with it.
struct host_variable_descriptor {
  direction dir;
  host_type type;
  std::int32_t capacity;  // characters or bytes; 0 for INTEGER and CHARZ
  // The member itself: an std::int64_t, a varchar, the document pointer of a LONG VARRAW or the
  // const char* of a CHARZ.
  void* (*member)(void* record);

  constexpr bool same_as(const host_variable_descriptor& o) const {
    return dir == o.dir && type == o.type && capacity == o.capacity && member == o.member;
  }
};

namespace host_binding {

template <class M>
struct member_of;
template <class C, class T>
struct member_of<T C::*> {
  using owner = C;
};

template <auto Member, auto... Rest>
constexpr auto& member_at(auto& owner) {
  auto& m = owner.*Member;
  if constexpr (sizeof...(Rest) == 0)
    return m;
  else
    return member_at<Rest...>(m);
}

template <class Owner, auto... Path>
void* address_of(void* record) {
  return &member_at<Path...>(*static_cast<Owner*>(record));
}

// A host variable of a record of type Owner.
template <direction Dir, class Owner>
struct variable {
  host_variable_descriptor descriptor;
};

template <direction Dir, auto First, auto... Rest>
constexpr auto make_variable() {
  using owner = typename member_of<decltype(First)>::owner;
  using type = std::remove_cvref_t<decltype(member_at<First, Rest...>(std::declval<owner&>()))>;
  static_assert(Dir == direction::in || host_type_of<type>::type != host_type::charz,
                "a CHARZ is an input");
  static_assert(std::is_same_v<type, document_input*> == (Dir == direction::in) ||
                    host_type_of<type>::type != host_type::long_varraw,
                "a document goes in from a document_input and comes out into a document_output");
  return variable<Dir, owner>{{Dir, host_type_of<type>::type, host_type_of<type>::capacity,
                               &address_of<owner, First, Rest...>}};
}

}  // namespace host_binding

// An input or an output of a statement: a member of its record, or a member of one of its
// members (`input<&workbook_copy::row, &workbook_row::doc_name>`).
template <auto... Path>
inline constexpr auto input = host_binding::make_variable<direction::in, Path...>();
template <auto... Path>
inline constexpr auto output = host_binding::make_variable<direction::out, Path...>();

inline constexpr std::size_t most_host_variables = 16;

// A statement as the engines see it, whatever records it binds.
struct statement {
  std::string_view name;
  statement_kind kind;
  std::string_view sql;  // empty for CONNECT and the transaction statements
  std::array<host_variable_descriptor, most_host_variables> slots{};
  std::size_t count = 0;

  constexpr std::span<const host_variable_descriptor> variables() const {
    return {slots.data(), count};
  }
};

namespace statement_check {

// Not constant: a statement that reaches it does not compile, and the compiler shows why.
inline void refuse(const char*) {}

// Every :bN of the text, checked against the host variables by place and by number, and by
// whether it stands in the INTO clause.
constexpr void check(std::string_view sql, std::span<const host_variable_descriptor> vars) {
  if (sql.empty()) return;  // a connect's or a transaction's, whose variables the engine takes
  std::size_t k = 0;
  sql_lexer::lexer lex(sql);
  for (sql_lexer::token t{}; lex.next(t);) {
    if (t.kind != sql_lexer::token_kind::placeholder) continue;
    if (k >= vars.size()) refuse("a placeholder has no host variable");
    if (t.number >= vars.size()) refuse("a placeholder's number is past the host variables");
    // By position or by name, an engine binds the same value.
    if (!vars[k].same_as(vars[t.number])) refuse("one placeholder name stands for two values");
    if ((vars[k].dir == direction::out) != t.in_into)
      refuse("an output stands outside the INTO clause, or an input within it");
    ++k;
  }
  if (k != vars.size()) refuse("a host variable has no placeholder");
}

}  // namespace statement_check

// One host variable of a statement that takes In and fills Out: an input member of In or an
// output member of Out, and nothing else.
template <class In, class Out>
struct statement_variable {
  host_variable_descriptor descriptor;

  template <class Owner>
  consteval statement_variable(const host_binding::variable<direction::in, Owner>& v)
      : descriptor(v.descriptor) {
    static_assert(std::is_same_v<Owner, In>,
                  "an input is a member of the statement's input record");
  }
  template <class Owner>
  consteval statement_variable(const host_binding::variable<direction::out, Owner>& v)
      : descriptor(v.descriptor) {
    static_assert(std::is_same_v<Owner, Out>,
                  "an output is a member of the statement's output row");
  }
};

// A statement that takes an In and fills an Out: `typed_statement<no_inputs, new_id>`.
template <class In, class Out>
struct typed_statement {
  using input_type = In;
  using output_type = Out;

  statement untyped;

  consteval typed_statement(std::string_view name, statement_kind kind, std::string_view sql = {},
                            std::initializer_list<statement_variable<In, Out>> vars = {})
      : untyped{name, kind, sql} {
    if (vars.size() > most_host_variables) statement_check::refuse("too many host variables");
    for (const statement_variable<In, Out>& v : vars) untyped.slots[untyped.count++] = v.descriptor;
    statement_check::check(sql, untyped.variables());
  }

  // What the engines and the tests that look at every statement see of it.
  constexpr operator const statement&() const { return untyped; }

  constexpr std::string_view name() const { return untyped.name; }
  constexpr std::string_view sql() const { return untyped.sql; }
  constexpr statement_kind kind() const { return untyped.kind; }
};

}  // namespace eulcp
