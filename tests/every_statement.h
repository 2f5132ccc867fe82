// Every statement of the catalogue, for the tests that look at all of them. A test holds this
// list against the catalogue's own entries, so that a statement left out of it fails.
#pragma once

#include <array>

#include "db/statement_catalogue.h"

namespace eulcp::testing {

inline constexpr auto every_statement = std::to_array<const statement*>({
    &statements::v3_document_size.untyped,
    &statements::v4_owner_for_size.untyped,
    &statements::v4_document_size.untyped,
    &statements::v3_document_content.untyped,
    &statements::v4_owner_for_content.untyped,
    &statements::v4_document_content.untyped,
    &statements::v3_workbook_row.untyped,
    &statements::v3_new_id.untyped,
    &statements::v4_workbook_row.untyped,
    &statements::v4_new_id.untyped,
    &statements::target_connect.untyped,
    &statements::target_owner.untyped,
    &statements::delete_access_privs.untyped,
    &statements::delete_documents.untyped,
    &statements::insert_document.untyped,
    &statements::commit_load.untyped,
    &statements::source_connect.untyped,
    &statements::commit_release.untyped,
    &statements::rollback_work.untyped,
    &statements::v4_list.untyped,
    &statements::v3_list.untyped,
    &statements::read_back_copy.untyped,
    &statements::drop_repeated_shares.untyped,
    &statements::move_shares_to_copy.untyped,
    &statements::delete_replaced_documents.untyped,
    &statements::v4_set_row.untyped,
    &statements::v4_set_document.untyped,
    &statements::v3_set_row.untyped,
    &statements::document_shares.untyped,
    &statements::v4_new_ids.untyped,
    &statements::v3_new_ids.untyped,
    &statements::grantee_in_target.untyped,
    &statements::insert_share.untyped,
    &statements::insert_share_unless_held.untyped,
    &statements::insert_set_document.untyped,
    &statements::begin_reading.untyped,
    &statements::end_reading.untyped,
    &statements::binary_comparison.untyped,
    &statements::database_character_set.untyped,
    &statements::name_as_stored.untyped,
    &statements::read_only_transaction.untyped,
    &statements::delete_owner_access_privs.untyped,
    &statements::delete_owner_documents.untyped,
    &statements::drop_owner_repeated_shares.untyped,
    &statements::move_owner_shares_to_copy.untyped,
    &statements::delete_owner_replaced_documents.untyped,
    &statements::set_target_owner.untyped,
});

}  // namespace eulcp::testing
