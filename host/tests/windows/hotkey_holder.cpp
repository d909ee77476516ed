// Another program's hotkey, for webview2_scenarios.py: tries to register a combination with
// RegisterHotKey and writes "held" or "taken" (another program has it) to the file named first;
// when it holds it, it keeps it until the file named second exists (or two minutes have passed).
// `hotkey_holder press` instead types the combination (SendInput), as the user would.
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kModifiers = MOD_WIN | MOD_ALT | MOD_NOREPEAT;  // Super+Alt+E, the default summon shortcut
constexpr UINT kKey = 'E';

INPUT key(WORD virtual_key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "press") == 0) {
    std::array<INPUT, 6> keys{key(VK_LWIN, false), key(VK_MENU, false), key(kKey, false),
                              key(kKey, true),     key(VK_MENU, true),  key(VK_LWIN, true)};
    return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size() ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: hotkey_holder RESULT-FILE STOP-FILE | hotkey_holder press\n");
    return 2;
  }
  const bool held = RegisterHotKey(nullptr, 1, kModifiers, kKey) != FALSE;
  if (FILE* result = std::fopen(argv[1], "wb")) {
    std::fputs(held ? "held" : "taken", result);
    std::fclose(result);
  }
  if (!held) return 0;
  for (int i = 0; i < 1200 && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  UnregisterHotKey(nullptr, 1);
  return 0;
}
