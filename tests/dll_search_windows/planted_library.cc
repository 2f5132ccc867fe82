// A library planted where no library is to be taken from: once loaded, it writes its own path as
// a line of the file that EULCP_PLANTED_LOG names. The tests copy it under the names of the
// libraries they plant; it exports what the client that needs a missing library asks for.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) int eulcp_absent_library() {
  return 1;
}

namespace {

void write_loaded(HMODULE self) {
  wchar_t log[MAX_PATH] = {};
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"EULCP_PLANTED_LOG", log, MAX_PATH) == 0) return;
  DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
  HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::wstring line(path, n);
  line += L'\n';
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(), bytes,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) write_loaded(self);
  return TRUE;
}
