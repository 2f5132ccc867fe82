// A client (oci.dll) that loads a library of its own by name once it is loaded, as Oracle's
// clients load the rest of themselves: where that library is looked for is the process's search.
// A test fixture: real clients do it later than from DllMain, which is enough for a search.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) LoadLibraryW(L"eulcp_late.dll");
  return TRUE;
}
