#include "db/runtime.h"

#include <algorithm>
#include <string>

#include "db/interruption.h"

namespace eulcp {

runtime::~runtime() {
  // Newest first, so a target session goes before the source session it was opened beside.
  while (!sessions_.empty()) {
    if (!interruption::forget(*sessions_.back())) interruption::keep(std::move(sessions_.back()));
    sessions_.pop_back();
  }
}

db_status runtime::connect(std::string_view connect_text) {
  db_status status;
  std::unique_ptr<session> opened;
  if (open_)
    opened = open_(connect_text, status);
  else
    status = {-1, "no engine opens sessions in this runtime"};
  if (opened) {
    current_ = opened.get();
    sessions_.push_back(std::move(opened));
    interruption::watch(*current_);
  }
  return status;
}

db_status runtime::release_current() {
  db_status status = current_->commit();
  bool forgotten = interruption::forget(*current_);
  std::erase_if(sessions_, [this, forgotten](auto& s) {
    if (s.get() != current_) return false;
    if (!forgotten) interruption::keep(std::move(s));
    return true;
  });
  current_ = nullptr;
  return status;
}

db_status runtime::check_storable(std::string_view name, std::string& lacking_charset) {
  if (current_ == nullptr) return not_logged_on_status();
  return current_->check_storable(name, lacking_charset);
}

const sql_shape& runtime::shape_of(std::string_view sql) {
  auto found = shapes_.find(sql);
  if (found == shapes_.end()) found = shapes_.emplace(std::string(sql), shape_sql(sql)).first;
  return found->second;
}

std::size_t runtime::current_session() const {
  for (std::size_t k = 0; k < sessions_.size(); ++k)
    if (sessions_[k].get() == current_) return k;
  return sessions_.size();
}

bool runtime::use_session(std::size_t number) {
  if (number >= sessions_.size()) return false;
  current_ = sessions_[number].get();
  return true;
}

db_status runtime::execute(const statement_call& call) {
  db_status status;
  if (call.kind == statement_kind::connect) {
    auto* text = static_cast<const varchar<50>*>(call.variables.front().address);
    status = connect(text->view());
  } else if (current_ == nullptr) {
    status = not_logged_on_status();
  } else {
    switch (call.kind) {
      case statement_kind::select_into:
        status = current_->select_into(shape_of(call.sql), call.variables);
        break;
      case statement_kind::select_by_key:
        status = current_->select_by_key(shape_of(call.sql), call.variables);
        break;
      case statement_kind::select_rows:
        status = call.each_row == nullptr
                     ? not_all_bound_status()
                     : current_->select_rows(shape_of(call.sql), call.variables, *call.each_row);
        break;
      case statement_kind::insert:
      case statement_kind::update_rows:
      case statement_kind::delete_rows:
        status = current_->execute(shape_of(call.sql), call.variables);
        rows_changed_.reset();
        if (!status.failed()) rows_changed_ = status.rows;
        break;
      case statement_kind::commit_work:
        status = current_->commit();
        break;
      case statement_kind::rollback_work:
        status = current_->rollback();
        break;
      case statement_kind::begin_reading:
        status = current_->begin_reading();
        break;
      case statement_kind::end_reading:
        status = current_->end_reading();
        break;
      case statement_kind::commit_work_release:
        status = release_current();
        break;
      case statement_kind::connect:
        break;
      case statement_kind::engine_text:  // an engine's own, never the program's to run
        status = not_all_bound_status();
        break;
    }
  }
  return status;
}

}  // namespace eulcp
