// eulcp.exe's version resource, read as Explorer and inventory scripts read it: through the
// system's version API, against the project's one version.
#include <windows.h>
// After windows.h, which it needs.
#include <winver.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/program_version.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

std::wstring wide(std::string_view text) {
  return std::wstring(text.begin(), text.end());  // ASCII only
}

TEST(VersionResource, NamesTheProductAndTheProjectVersion) {
  std::wstring program = utf8_path(eulcp_path()).wstring();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_NE(size, 0u) << "no version resource in " << eulcp_path();
  std::vector<unsigned char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS));
  numbers.append(".").append(std::to_string(LOWORD(fixed->dwFileVersionMS)));
  if (fixed->dwFileVersionLS != 0)
    numbers.append(".").append(std::to_string(HIWORD(fixed->dwFileVersionLS)));
  EXPECT_EQ(numbers, program_version);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct text_case {
    const wchar_t* name;
    std::wstring expected;
  };
  const text_case texts[] = {
      {L"ProductName", L"eulcp"},
      {L"FileVersion", wide(program_version)},
      {L"ProductVersion", wide(program_version)},
      {L"OriginalFilename", L"eulcp.exe"},
  };
  for (const text_case& t : texts) {
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + t.name;
    ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(), &value, &length))
        << std::string(key.begin(), key.end());
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), t.expected)
        << std::string(key.begin(), key.end());
  }
}

}  // namespace
}  // namespace eulcp::testing
