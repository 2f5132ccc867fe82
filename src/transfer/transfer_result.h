#pragma once

namespace eulcp {

enum class transfer_result {
  done,
  failed,    // reported; the run still ends its session as usual
  stop_run,  // reported; nothing more may run on any session
};

}  // namespace eulcp
