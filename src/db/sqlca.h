// The SQL communications area: the one record every statement reports into.
#pragma once

#include <cstdint>
#include <string_view>

namespace eulcp {

// Same layout as the client's SQLCA (136 bytes); only sqlcode and sqlerrmc are ever read.
struct sqlca {
  char sqlcaid[8] = {'S', 'Q', 'L', 'C', 'A', ' ', ' ', ' '};
  std::int32_t sqlabc = 136;
  std::int32_t sqlcode = 0;
  struct {
    std::uint16_t sqlerrml = 0;
    char sqlerrmc[70] = {};
  } sqlerrm;
  char sqlerrp[8] = {'N', 'O', 'T', ' ', 'S', 'E', 'T', ' '};
  std::int32_t sqlerrd[6] = {};
  char sqlwarn[8] = {};
  char sqlext[8] = {};
};
static_assert(sizeof(sqlca) == 136);

inline constexpr std::int32_t sqlcode_no_row = 1403;
inline constexpr std::size_t sqlerrmc_capacity = 70;

// Records one outcome: the code, and the message cut to what sqlerrmc holds (NUL behind when
// shorter).
void set_sqlca(sqlca& ca, std::int32_t code, std::string_view message);

}  // namespace eulcp
