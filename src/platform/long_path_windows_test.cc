// The names the wide file functions are given: the path itself while it is short, past MAX_PATH
// the full path in the extended syntax, however the path was written.
#include "platform/long_path_windows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace eulcp::platform {
namespace {

std::wstring current_folder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  if (!folder.ends_with(L'\\')) folder += L'\\';
  return folder;
}

std::string narrow_ascii(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

// Four folders of 60 letters and a file: 250 characters, as a set's folder in a deep place has.
const std::string deep = std::string(60, 'd') + "\\" + std::string(60, 'e') + "\\" +
                         std::string(60, 'f') + "\\" + std::string(60, 'g') + "\\wb.dis";
const std::wstring wide_deep(deep.begin(), deep.end());

std::string with_slashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

TEST(LongPath, ShortPathsStayAndLongOnesTakeTheExtendedFullForm) {
  struct path_case {
    const char* name;
    std::string path;
    std::wstring expected;
  };
  const std::wstring here = current_folder();
  const path_case cases[] = {
      {"a short relative path", "wb", L"wb"},
      {"a short path with a drive", "C:\\tmp\\wb", L"C:\\tmp\\wb"},
      {"a short path with slashes", "C:/tmp/wb", L"C:/tmp/wb"},
      {"a long relative path", deep, L"\\\\?\\" + here + wide_deep},
      {"a long path with a drive", "C:\\x\\" + deep, L"\\\\?\\C:\\x\\" + wide_deep},
      {"a long path with slashes", with_slashes("C:\\x\\" + deep), L"\\\\?\\C:\\x\\" + wide_deep},
      {"a long path with . and ..", "C:\\x\\.\\skipped\\..\\" + deep,
       L"\\\\?\\C:\\x\\" + wide_deep},
      {"a long share path", "\\\\server\\share\\" + deep,
       L"\\\\?\\UNC\\server\\share\\" + wide_deep},
      {"a long share path with slashes", with_slashes("\\\\server\\share\\" + deep),
       L"\\\\?\\UNC\\server\\share\\" + wide_deep},
      {"a short extended path", "\\\\?\\C:\\x\\wb", L"\\\\?\\C:\\x\\wb"},
      {"a long extended path, taken as it is", "\\\\?\\C:\\x\\..\\" + deep,
       L"\\\\?\\C:\\x\\..\\" + wide_deep},
      {"a device path", "\\\\.\\pipe\\" + std::string(300, 'p'),
       L"\\\\.\\pipe\\" + std::wstring(300, L'p')},
      {"a full path of 247 characters", "C:\\" + std::string(244, 'b'),
       L"C:\\" + std::wstring(244, L'b')},
      {"a full path of 248 characters", "C:\\" + std::string(245, 'b'),
       L"\\\\?\\C:\\" + std::wstring(245, L'b')},
      {"a long path outside ASCII", "C:\\\xC3\x9C\\" + deep, L"\\\\?\\C:\\\u00DC\\" + wide_deep},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(narrow_ascii(long_path(c.path)), narrow_ascii(c.expected));
    EXPECT_TRUE(long_path(c.path) == c.expected);
  }
}

TEST(LongPath, TheFullFormIsFullAlsoWhenShort) {
  const std::wstring here = current_folder();
  EXPECT_TRUE(full_long_path("wb") == here + L"wb");
  EXPECT_TRUE(full_long_path("C:/tmp/./x/../wb") == L"C:\\tmp\\wb");
  EXPECT_TRUE(full_long_path(deep) == L"\\\\?\\" + here + wide_deep);
  EXPECT_TRUE(full_long_path("\\\\?\\C:\\x\\..\\wb") == L"\\\\?\\C:\\x\\..\\wb");
}

// A short relative name in a deep current folder is long in full, and takes the extended form;
// a long name whose ".." make it short stays as it is.
TEST(LongPath, ItIsTheFullFormThatCounts) {
  const std::wstring before = current_folder();
  wchar_t temporary[MAX_PATH + 1] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, temporary), 0u);
  const std::wstring base =
      std::wstring(temporary) + L"eulcp-long-path-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring deep_folder = base + L"\\" + wide_deep.substr(0, wide_deep.rfind(L'\\'));
  for (std::size_t at = base.size(); at != std::wstring::npos; at = deep_folder.find(L'\\', at + 1))
    CreateDirectoryW((L"\\\\?\\" + deep_folder.substr(0, at)).c_str(), nullptr);
  CreateDirectoryW((L"\\\\?\\" + deep_folder).c_str(), nullptr);
  bool entered = SetCurrentDirectoryW(deep_folder.c_str()) != 0;
  std::wstring in_deep = long_path("wb");
  SetCurrentDirectoryW(before.c_str());
  for (std::size_t at = deep_folder.size(); at >= base.size();
       at = deep_folder.rfind(L'\\', at - 1))
    RemoveDirectoryW((L"\\\\?\\" + deep_folder.substr(0, at)).c_str());
  if (!entered)
    GTEST_SKIP() << "the current folder cannot be " << deep_folder.size() << " characters long";

  EXPECT_TRUE(in_deep == L"\\\\?\\" + deep_folder + L"\\wb") << narrow_ascii(in_deep);
  std::string back_and_forth = "C:\\tmp";
  for (int i = 0; i < 30; ++i) back_and_forth += "\\folder\\..";
  EXPECT_TRUE(long_path(back_and_forth + "\\wb") == wide(back_and_forth + "\\wb"));
}

}  // namespace
}  // namespace eulcp::platform
