// Another program holding the store file, for win32_store_test: started with
//
//   store_file_holder share-none <file> <ready> <stop>   opens <file> for reading with share mode 0,
//                                                         as a virus scanner or backup tool may
//   store_file_holder lock <store file> <ready> <stop>   takes the store's lock file as another copy's
//                                                         save does; at <stop> writes {"other": true}
//                                                         into the store under it, then lets go
//
// It creates <ready> once it holds the file and lets go when <stop> exists (or after two minutes).
#include <windows.h>

#include <shellapi.h>

#include <filesystem>

#include "core/os/os_files.h"
#include "core/store/store_files.h"

namespace {

bool wait_for(const std::filesystem::path& file) {
  for (int i = 0; i < 12000; ++i) {
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

bool touch(const std::filesystem::path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 5) return 2;
  const std::wstring mode = argv[1];
  const std::filesystem::path file = argv[2], ready = argv[3], stop = argv[4];

  if (mode == L"share-none") {
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    if (!touch(ready)) return 4;
    const bool stopped = wait_for(stop);
    CloseHandle(held);
    return stopped ? 0 : 5;
  }
  if (mode == L"lock") {
    glyphery::os::LockedFile held = glyphery::os::lock_file(glyphery::lock_file_of(file), std::chrono::seconds(10));
    if (held.handle < 0) return 3;
    if (!touch(ready)) return 4;
    const bool stopped = wait_for(stop);
    auto disk = glyphery::real_file_system();
    const bool written = !glyphery::replace_file_atomically(*disk, file, "{\n  \"other\": true\n}");
    glyphery::os::unlock_file(held.handle);
    return stopped && written ? 0 : 5;
  }
  return 2;
}
