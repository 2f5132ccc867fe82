#include "db/sqlca.h"

#include <cstring>

namespace eulcp {

void set_sqlca(sqlca& ca, std::int32_t code, std::string_view message) {
  ca.sqlcode = code;
  std::size_t n = message.size() < sqlerrmc_capacity ? message.size() : sqlerrmc_capacity;
  std::memset(ca.sqlerrm.sqlerrmc, 0, sizeof ca.sqlerrm.sqlerrmc);
  if (n > 0) std::memcpy(ca.sqlerrm.sqlerrmc, message.data(), n);
  ca.sqlerrm.sqlerrml = static_cast<std::uint16_t>(n);
}

}  // namespace eulcp
