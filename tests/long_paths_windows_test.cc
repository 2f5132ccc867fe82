// Paths past 260 characters on Windows: the program's manifest says it takes them, every file
// and folder function hands the system the extended form of a long path, and a set deep in a
// folder tree is dumped and loaded back. Wine takes long paths in any form, so what the
// functions give the system is watched on its way there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "test_support.h"
#include "transfer/copy/hidden_name.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

std::string resource_text(HMODULE module, WORD id, LPCWSTR type) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const char* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return bytes != nullptr ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

TEST(ProgramManifest, TakesLongPathsAndRunsAsItsUser) {
  std::wstring program = fs::absolute(utf8_path(eulcp_path())).wstring();
  HMODULE exe = LoadLibraryExW(program.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr) << GetLastError();
  std::string manifest = resource_text(exe, 1, MAKEINTRESOURCEW(24));  // RT_MANIFEST
  FreeLibrary(exe);
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << eulcp_path();
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                          "WindowsSettings\">true</longPathAware>"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
      << manifest;

  // As the system reads it when the program starts.
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = program.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE activation = CreateActCtxW(&context);
  ASSERT_NE(activation, INVALID_HANDLE_VALUE)
      << "the system refuses the manifest: " << GetLastError();
  wchar_t value[16] = {};
  SIZE_T written = 0;
  BOOL read =
      QueryActCtxSettingsW(0, activation, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                           L"longPathAware", value, 16, &written);
  ReleaseActCtx(activation);
  ASSERT_TRUE(read) << GetLastError();
  EXPECT_TRUE(std::wstring(value) == L"true");
}

// ---- What the platform's functions hand the system

// Every name given to the system's file functions by this test program, caught on its way
// through the program's import table. The real functions are read from the table before it is
// changed, and called through variables that the compiler may not take for the table's slots.
std::vector<std::wstring>* caught = nullptr;

void catch_name(const wchar_t* name) {
  if (caught != nullptr && name != nullptr) caught->emplace_back(name);
}

decltype(&CreateFileW) volatile real_create_file = nullptr;
decltype(&GetFileAttributesW) volatile real_get_attributes = nullptr;
decltype(&GetFileAttributesExW) volatile real_get_attributes_ex = nullptr;
decltype(&SetFileAttributesW) volatile real_set_attributes = nullptr;
decltype(&MoveFileExW) volatile real_move = nullptr;
decltype(&ReplaceFileW) volatile real_replace = nullptr;
decltype(&DeleteFileW) volatile real_delete = nullptr;
decltype(&CreateDirectoryW) volatile real_create_folder = nullptr;
decltype(&RemoveDirectoryW) volatile real_remove_folder = nullptr;
decltype(&FindFirstFileExW) volatile real_find_first = nullptr;
decltype(&_wfopen) volatile real_open_stream = nullptr;

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE model) {
  catch_name(name);
  return real_create_file(name, access, share, security, disposition, flags, model);
}
DWORD WINAPI get_attributes(LPCWSTR name) {
  catch_name(name);
  return real_get_attributes(name);
}
BOOL WINAPI get_attributes_ex(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  catch_name(name);
  return real_get_attributes_ex(name, level, info);
}
BOOL WINAPI set_attributes(LPCWSTR name, DWORD attributes) {
  catch_name(name);
  return real_set_attributes(name, attributes);
}
BOOL WINAPI move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  catch_name(from);
  catch_name(to);
  return real_move(from, to, flags);
}
BOOL WINAPI replace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                    LPVOID exclude, LPVOID reserved) {
  catch_name(replaced);
  catch_name(replacement);
  catch_name(backup);
  return real_replace(replaced, replacement, backup, flags, exclude, reserved);
}
BOOL WINAPI delete_file(LPCWSTR name) {
  catch_name(name);
  return real_delete(name);
}
BOOL WINAPI create_folder(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
  catch_name(name);
  return real_create_folder(name, security);
}
BOOL WINAPI remove_folder(LPCWSTR name) {
  catch_name(name);
  return real_remove_folder(name);
}
HANDLE WINAPI find_first(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data,
                         FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
  catch_name(name);
  return real_find_first(name, level, data, search, filter, flags);
}
FILE* __cdecl open_stream_hook(const wchar_t* name, const wchar_t* mode) {
  catch_name(name);
  return real_open_stream(name, mode);
}

// Points the slot of the test program's import table for the function `name` at `to`; gives
// back what the slot held, null when the program imports no such function.
void* redirect_import(const char* name, void* to) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
  auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& table =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + table.VirtualAddress);
       library->Name != 0; ++library) {
    auto* named = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; named->u1.AddressOfData != 0; ++named, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal)) continue;
      auto* import = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(import->Name), name) != 0) continue;
      void* held = reinterpret_cast<void*>(slot->u1.Function);
      DWORD protection = 0;
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(to);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
      return held;
    }
  }
  return nullptr;
}

class name_catcher {
 public:
  name_catcher() {
    for (hook& h : hooks_) {
      h.real = redirect_import(h.name, h.replacement);
      EXPECT_NE(h.real, nullptr) << h.name << " is not imported";
      h.keep_real(h.real);
    }
    caught = &names_;
  }
  ~name_catcher() {
    caught = nullptr;
    for (hook& h : hooks_)
      if (h.real != nullptr) redirect_import(h.name, h.real);
  }
  name_catcher(const name_catcher&) = delete;
  name_catcher& operator=(const name_catcher&) = delete;

  // The names caught since the last call that lie in a folder named `marker`.
  std::vector<std::wstring> take(const std::wstring& marker) {
    std::vector<std::wstring> found;
    for (const std::wstring& name : names_)
      if (name.find(marker) != std::wstring::npos) found.push_back(name);
    names_.clear();
    return found;
  }

 private:
  struct hook {
    const char* name;
    void* replacement;
    std::function<void(void*)> keep_real;
    void* real = nullptr;
  };
  template <class F>
  static hook hooked(const char* name, volatile F& real, F replacement) {
    return {name, reinterpret_cast<void*>(replacement),
            [&real](void* p) { real = reinterpret_cast<F>(p); }};
  }
  std::vector<hook> hooks_ = {
      hooked("CreateFileW", real_create_file, &create_file),
      hooked("GetFileAttributesW", real_get_attributes, &get_attributes),
      hooked("GetFileAttributesExW", real_get_attributes_ex, &get_attributes_ex),
      hooked("SetFileAttributesW", real_set_attributes, &set_attributes),
      hooked("MoveFileExW", real_move, &move),
      hooked("ReplaceFileW", real_replace, &replace),
      hooked("DeleteFileW", real_delete, &delete_file),
      hooked("CreateDirectoryW", real_create_folder, &create_folder),
      hooked("RemoveDirectoryW", real_remove_folder, &remove_folder),
      hooked("FindFirstFileExW", real_find_first, &find_first),
      hooked("_wfopen", real_open_stream, &open_stream_hook),
  };
  std::vector<std::wstring> names_;
};

std::string narrow(const std::wstring& text) {
  return utf8(fs::path(text));
}

// A folder below `dir` whose path passes MAX_PATH, made through the extended form as real Windows
// needs it.
std::string deep_folder(const scratch_dir& dir, const std::string& marker) {
  std::string path = utf8(fs::absolute(dir.path()));
  for (char c : {'d', 'e', 'f', 'g'}) {
    path += "\\" + (c == 'd' ? marker : std::string(60, c));
    std::wstring extended = L"\\\\?\\" + utf8_path(path).wstring();
    EXPECT_TRUE(CreateDirectoryW(extended.c_str(), nullptr)) << GetLastError();
  }
  EXPECT_GT(path.size(), 260u);
  return path;
}

TEST(LongPathsWindows, EveryFileAndFolderFunctionGivesTheSystemTheExtendedForm) {
  scratch_dir dir;
  const std::string marker = "deep-" + std::string(55, 'd');
  const std::string deep = deep_folder(dir, marker);
  const std::wstring wide_marker = utf8_path(marker).wstring();
  write_file(utf8_path("\\\\?\\" + deep + "\\old.wb"), "an older workbook");
  const std::string hidden = deep + "\\.set.eulcp-abcdefgh";
  const std::string file = hidden + "\\SCOTT\\a.dis";
  // With forward slashes and a "..", as an administrator may type a path.
  const std::string typed =
      deep.substr(0, deep.rfind('\\')) + "/x/../" + deep.substr(deep.rfind('\\') + 1);

  struct step {
    const char* name;
    bool file_function;  // folder functions may reach the system through handles alone
    std::function<void()> run;
  };
  platform::output_file out;
  platform::output_target target;
  platform::held_folder held;
  const step steps[] = {
      {"held_folder::create", false,
       [&] {
         EXPECT_EQ(held.create(hidden, deep + "\\set"), platform::held_folder::outcome::done);
       }},
      {"held_folder::make_folder", false, [&] { EXPECT_TRUE(held.make_folder("SCOTT")); }},
      {"output_file::create_new", true,
       [&] {
         ASSERT_TRUE(out.create_new(file));
         EXPECT_TRUE(out.write_all(reinterpret_cast<const unsigned char*>("doc"), 3));
         EXPECT_TRUE(out.close());
       }},
      {"file_status", true,
       [&] {
         platform::file_facts facts;
         EXPECT_TRUE(platform::file_status(file, facts));
         EXPECT_EQ(facts.size, 3);
       }},
      {"open_for_reading", true,
       [&] {
         std::FILE* f = platform::open_for_reading(file);
         EXPECT_NE(f, nullptr);
         if (f != nullptr) std::fclose(f);
       }},
      {"input_stream::open", true,
       [&] {
         platform::input_stream in;
         EXPECT_TRUE(in.open(file));
       }},
      {"inside_file::open", false,
       [&] {
         platform::inside_file in;
         EXPECT_TRUE(in.open(hidden, "SCOTT/a.dis"));
       }},
      {"same_file", true, [&] { EXPECT_TRUE(platform::same_file(file, file)); }},
      {"same_file of missing files", true,
       [&] { EXPECT_TRUE(platform::same_file(typed + "\\none", deep + "\\none")); }},
      {"output_file::open_target", true,
       [&] {
         EXPECT_TRUE(out.open_target(typed + "\\old.wb", target));
         EXPECT_EQ(target.replaced, typed + "\\old.wb");
       }},
      {"output_file::empty_target", true, [&] { EXPECT_TRUE(out.empty_target(target)); }},
      {"replace_file over a file", true,
       [&] { EXPECT_TRUE(platform::replace_file(file, typed + "\\old.wb")); }},
      {"replace_file to a new name", true,
       [&] { EXPECT_TRUE(platform::replace_file(deep + "\\old.wb", file)); }},
      {"remove_file", true, [&] { EXPECT_TRUE(platform::remove_file(file)); }},
      {"state_of_folder", false,
       [&] {
         EXPECT_EQ(platform::state_of_folder(hidden + "\\SCOTT"),
                   platform::folder_state::empty_folder);
       }},
      {"held_folder::move_into_place", false,
       [&] { EXPECT_EQ(held.move_into_place(), platform::held_folder::outcome::done); }},
      {"remove_folder_tree", false,
       [&] { EXPECT_TRUE(platform::remove_folder_tree(deep + "\\set")); }},
  };
  name_catcher names;
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run();
    std::vector<std::wstring> given = names.take(wide_marker);
    if (s.file_function) {
      EXPECT_FALSE(given.empty()) << "no name reached the system";
    }
    for (const std::wstring& name : given)
      EXPECT_TRUE(name.starts_with(L"\\\\?\\")) << narrow(name);
  }
  EXPECT_TRUE(platform::remove_folder_tree(utf8(fs::absolute(dir.path())) + "\\" + marker));
}

// A set dumped into a folder whose files' paths pass 260 characters, and loaded back from it.
TEST(LongPathsWindows, ASetDeepInAFolderTreeIsDumpedAndLoadedBack) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  const std::string name = "Quarterly sales " + std::string(100, 'q');
  euls.source().add_v4_document(10, name, 1, every_byte_value(3000));
  euls.source().add_v4_document(11, "Budget", 1, "budget");
  euls.target().add_user(7, "SCOTT");
  scratch_dir dir;
  const std::string marker = "deep-" + std::string(55, 'd');
  const std::string folder = deep_folder(dir, marker) + "\\backup";
  ASSERT_GT(folder.size() + name.size(), 380u);

  process_result dumped = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                    "action=dump", "-all", "file=" + folder});
  ASSERT_EQ(dumped.status, 0) << dumped.out << dumped.err;
  EXPECT_NE(dumped.out.find("2 workbooks dumped\n"), std::string::npos) << dumped.out;
  EXPECT_TRUE(read_file(utf8_path("\\\\?\\" + folder + "\\SCOTT\\" + name + ".dis")) ==
              every_byte_value(3000));

  process_result loaded = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                    "touser=" + sqlite_connect_text("scott", "pw", "dst.db"),
                                    "action=load", "-all", "file=" + folder});
  ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;
  EXPECT_NE(loaded.out.find("2 workbooks copied\n"), std::string::npos) << loaded.out;
  EXPECT_TRUE(euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_NAME = '" +
                                 name + "_NEW'") == every_byte_value(3000));
  EXPECT_TRUE(platform::remove_folder_tree(utf8(fs::absolute(dir.path())) + "\\" + marker));
}

// A file system that takes names of at most 100 characters, as some shares do: a longer one fails
// as Windows says of a name too long (Wine says so of none).
constexpr std::size_t longest_name = 100;
decltype(&CreateFileW) volatile real_create_short_file = nullptr;

HANDLE WINAPI create_short_names_only(LPCWSTR name, DWORD access, DWORD share,
                                      LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                      DWORD flags, HANDLE model) {
  std::wstring_view path(name);
  if (path.size() - path.find_last_of(L"\\/") - 1 > longest_name) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  return real_create_short_file(name, access, share, security, disposition, flags, model);
}

// The dump's hidden file beside a target of 94 characters has 110: refused as too long, it is made
// again with a name as long as the target's.
TEST(LongPathsWindows, ANameTooLongForTheFileSystemIsMadeAgainShorter) {
  scratch_dir dir;
  const std::string target = utf8(dir / (std::string(90, 'w') + ".dis"));
  platform::output_file out;
  std::string created;
  int refused = 0;
  bool made = false;
  {
    real_create_short_file = reinterpret_cast<decltype(&CreateFileW)>(
        redirect_import("CreateFileW", reinterpret_cast<void*>(&create_short_names_only)));
    ASSERT_NE(real_create_short_file, nullptr);
    errno = 0;
    EXPECT_FALSE(out.create_new(target + ".and-more-than-the-file-system-takes"));
    refused = errno;
    made = create_hidden_beside(
        target, [&](const std::string& name) { return out.create_new(name); }, created);
    redirect_import("CreateFileW", reinterpret_cast<void*>(real_create_short_file));
  }
  EXPECT_EQ(refused, ENAMETOOLONG) << std::strerror(refused);
  ASSERT_TRUE(made) << std::strerror(errno);
  EXPECT_TRUE(out.close());
  EXPECT_LE(platform::name_of(created).size(), longest_name) << created;
  EXPECT_TRUE(fs::exists(utf8_path(created)));
}

}  // namespace
}  // namespace eulcp::testing
