// Statements whose host variables do not fit them must not compile; WRONG_BIND picks one, and 0
// is the one that fits, so that a failure is known to come from the bind alone.
#include "db/statement.h"

namespace eulcp {

struct other_record {
  std::int64_t id = 0;
  const char* text = "";
};

#if WRONG_BIND == 0
inline constexpr typed_statement<workbook_id, found_eu_id> fits{
    "fits",
    statement_kind::select_into,
    "select A into :b0  from T where B=:b1 or C=:b1",
    {output<&found_eu_id::eu_id>, input<&workbook_id::doc_id>, input<&workbook_id::doc_id>}};
#elif WRONG_BIND == 1  // an input of another record
inline constexpr typed_statement<workbook_id, found_eu_id> wrong{
    "wrong",
    statement_kind::select_into,
    "select A into :b0  from T where B=:b1",
    {output<&found_eu_id::eu_id>, input<&other_record::id>}};
#elif WRONG_BIND == 2  // an output of another record
inline constexpr typed_statement<workbook_id, found_eu_id> wrong{
    "wrong",
    statement_kind::select_into,
    "select A into :b0  from T where B=:b1",
    {output<&other_record::id>, input<&workbook_id::doc_id>}};
#elif WRONG_BIND == 3  // a placeholder without its host variable
inline constexpr typed_statement<workbook_id, found_eu_id> wrong{
    "wrong",
    statement_kind::select_into,
    "select A into :b0  from T where B=:b1 and C=:b2",
    {output<&found_eu_id::eu_id>, input<&workbook_id::doc_id>}};
#elif WRONG_BIND == 4  // a host variable without its placeholder
inline constexpr typed_statement<workbook_id, found_eu_id> wrong{
    "wrong",
    statement_kind::select_into,
    "select A into :b0  from T where B=1",
    {output<&found_eu_id::eu_id>, input<&workbook_id::doc_id>}};
#elif WRONG_BIND == 5  // one placeholder name bound to two values
inline constexpr typed_statement<new_share, no_outputs> wrong{
    "wrong",
    statement_kind::insert,
    "insert into T (A,B,C) values (:b0,:b1,:b0)",
    {input<&new_share::doc_id>, input<&new_share::priv_level>, input<&new_share::grantee_eu_id>}};
#elif WRONG_BIND == 6  // an input where the row is written
inline constexpr typed_statement<workbook_id, found_eu_id> wrong{
    "wrong",
    statement_kind::select_into,
    "select A into :b0  from T where B=:b1",
    {input<&workbook_id::doc_id>, output<&found_eu_id::eu_id>}};
#elif WRONG_BIND == 7  // a CHARZ output
inline constexpr typed_statement<no_inputs, other_record> wrong{"wrong",
                                                                statement_kind::select_into,
                                                                "select A into :b0  from T",
                                                                {output<&other_record::text>}};
#endif

}  // namespace eulcp
