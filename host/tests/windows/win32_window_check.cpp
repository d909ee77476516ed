// Opens the main window under Wine + Xvfb and checks it from the inside, for
// scripts/test-windows-window.sh: the client size at start, the minimum against a shrink, the
// title, and a clipboard write that the script reads back with xclip. Then it reads the clipboard
// as the script set it and compares with the text in the file named by GLYPHERY_CLIPBOARD_EXPECT.
// Exit status 0 when every check passed; each failure is one line on stdout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/shell/app_description.h"
#include "platform/backend.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

namespace {

int failures = 0;
glyphery::ClipboardBackend* clipboard = nullptr;
std::string expect_file;

void check(bool ok, const std::string& what) {
  if (!ok) ++failures;
  std::printf("%s %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
}

SIZE client_size(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Waits for the script to put its own text on the clipboard, reads it, then closes the window.
// Wine mirrors an X selection onto its clipboard a moment after xclip takes it, holding the
// clipboard while it imports, so until then a read fails or still gives our own text: keep reading
// at each tick until the text arrives or the deadline passes.
void CALLBACK poll_expect_file(HWND window, UINT, UINT_PTR timer, DWORD) {
  static ULONGLONG deadline = 0;
  const auto expected = file_text(expect_file);
  if (!expected || expected->empty()) return;
  if (deadline == 0) deadline = GetTickCount64() + 30'000;
  std::string got;
  bool matched = false;
  clipboard->read_text([&](glyphery::Outcome outcome) {
    got = outcome.ok ? outcome.value.get<std::string>() : outcome.value.dump();
    matched = outcome.ok && got == *expected;
  });
  if (!matched && GetTickCount64() < deadline) return;
  KillTimer(window, timer);
  check(matched, "clipboard read gives the text xclip set: " + got);
  DestroyWindow(window);  // as a click on close would: the loop ends
}

}  // namespace

int main() {
  using namespace glyphery;
  const char* written_marker = std::getenv("GLYPHERY_CLIPBOARD_WRITTEN");
  const char* expect = std::getenv("GLYPHERY_CLIPBOARD_EXPECT");
  const char* text = std::getenv("GLYPHERY_CLIPBOARD_TEXT_FILE");
  if (!written_marker || !expect || !text) {
    std::printf("FAIL GLYPHERY_CLIPBOARD_WRITTEN, _EXPECT and _TEXT_FILE must be set\n");
    return 2;
  }
  expect_file = expect;
  const std::string clipboard_text = file_text(text).value_or("");
  auto clipboard_backend = platform::make_clipboard();
  clipboard = clipboard_backend.get();
  auto poster = platform::make_main_thread_poster();
  const AppDescription description;  // the window description is all the window needs

  platform::RunOptions options;
  options.on_first_window = [&] {
    HWND window = FindWindowW(platform::kMainWindowClass, nullptr);
    check(window != nullptr, "the main window exists");
    if (window == nullptr) return PostQuitMessage(1);
    const UINT dpi = GetDpiForWindow(window);
    const int expect_width = MulDiv(description.window.width, static_cast<int>(dpi), 96);
    const int expect_height = MulDiv(description.window.height, static_cast<int>(dpi), 96);
    SIZE size = client_size(window);
    check(size.cx == expect_width && size.cy == expect_height,
          "client area at start " + std::to_string(size.cx) + "x" + std::to_string(size.cy) + " at " +
              std::to_string(dpi) + " dpi");
    wchar_t title[64];
    GetWindowTextW(window, title, 64);
    check(win32::narrow(title) == "Glyphery", "title is Glyphery");
    check(IsWindowVisible(window) && !IsZoomed(window) && !IsIconic(window), "shown in the normal state");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const LONG wanted = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_SYSMENU;
    check((style & wanted) == wanted, "resizable, with minimise, maximise and close");
    check(GetClassLongPtrW(window, GCLP_HICON) != 0 && GetClassLongPtrW(window, GCLP_HICONSM) != 0,
          "the window has the icon from the resources");

    SetWindowPos(window, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    size = client_size(window);
    check(size.cx == MulDiv(description.window.min_width, static_cast<int>(dpi), 96) &&
              size.cy == MulDiv(description.window.min_height, static_cast<int>(dpi), 96),
          "a shrink to 200x200 stops at the minimum: " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
    SetWindowPos(window, nullptr, 0, 0, 1400, 900, SWP_NOMOVE | SWP_NOZORDER);
    check(client_size(window).cx > expect_width, "it grows again");

    // The clipboard write goes through the poster, as replies from worker threads do.
    poster->post([&, window, written_marker] {
      clipboard->write_text(clipboard_text, [&](Outcome outcome) {
        check(outcome.ok, "clipboard write succeeds");
        std::ofstream(written_marker) << "written";
      });
      SetTimer(window, 1, 100, poll_expect_file);
    });
  };

  const std::optional<std::string> error = platform::run_application(description, options);
  check(!error, "the message loop ends without error");
  return failures == 0 ? 0 : 1;
}
