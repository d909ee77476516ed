// Another program on the desktop, for webview2_scenarios.py:
//   desktop_helper hold RESULT-FILE STOP-FILE  registers Super+Alt+E with RegisterHotKey and writes
//       "held" or "taken" (another program has it) to RESULT-FILE; when it holds it, it keeps it
//       until STOP-FILE exists (or two minutes have passed)
//   desktop_helper press  types Super+Alt+E (SendInput), as the user would
//   desktop_helper text CLASS RESULT-FILE  waits for a top-level window of CLASS and writes
//       whether it has the foreground ("foreground" or "background"), a line break and the text of
//       its first Edit control (UTF-8) to RESULT-FILE
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kModifiers = MOD_WIN | MOD_ALT | MOD_NOREPEAT;  // the default summon shortcut
constexpr UINT kKey = 'E';

INPUT key(WORD virtual_key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

bool write_file(const char* path, const std::string& text) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), file);
  return std::fclose(file) == 0;
}

int press() {
  std::array<INPUT, 6> keys{key(VK_LWIN, false), key(VK_MENU, false), key(kKey, false),
                            key(kKey, true),     key(VK_MENU, true),  key(VK_LWIN, true)};
  return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size() ? 0 : 1;
}

int hold(const char* result, const char* stop) {
  const bool held = RegisterHotKey(nullptr, 1, kModifiers, kKey) != FALSE;
  write_file(result, held ? "held" : "taken");
  if (!held) return 0;
  for (int i = 0; i < 1200 && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  UnregisterHotKey(nullptr, 1);
  return 0;
}

int text(const char* class_name, const char* result) {
  HWND window = nullptr;
  for (int i = 0; i < 600 && window == nullptr; ++i) {
    window = FindWindowA(class_name, nullptr);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  HWND edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
  std::wstring wide;
  if (edit != nullptr) {
    const auto length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    SendMessageW(edit, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    wide = buffer.data();
  }
  std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                           nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                      static_cast<int>(utf8.size()), nullptr, nullptr);
  const bool foreground = GetForegroundWindow() == window;
  return write_file(result, std::string(foreground ? "foreground" : "background") + "\n" + utf8) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "press") == 0) return press();
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) return hold(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "text") == 0) return text(argv[2], argv[3]);
  std::fprintf(stderr, "usage: desktop_helper hold RESULT STOP | press | text CLASS RESULT\n");
  return 2;
}
