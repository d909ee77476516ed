// Opens the main window under Wine + Xvfb and checks it from the inside, for
// scripts/test-windows.sh: the client size at start, the minimum against a shrink, the title, the
// notice painted in place of the web view, and a clipboard write that the script reads back with
// xclip. Then it reads the clipboard as the script set it and compares with the text in the file
// named by GLYPHERY_CLIPBOARD_EXPECT.
// Exit status 0 when every check passed; each failure is one line on stdout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/shell/app_description.h"
#include "core/shell/reload_budget.h"
#include "os/win32/win32_text.h"
#include "platform/backend.h"
#include "platform/win32/win32_window.h"
#include "window_capture.h"

namespace {

int failures = 0;
glyphery::ClipboardBackend* clipboard = nullptr;
std::string expect_file;

void check(bool ok, const std::string& what) {
  if (!ok) ++failures;
  std::printf("%s %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
}

using glyphery::test::client_size;
using glyphery::test::painted_rows;
using Painted = glyphery::test::PaintedRows;

// The notice that stands in for a web view that keeps failing, in a window of its own. `state`
// lives as long as the process.
void check_notice(const glyphery::WindowDescription& description, glyphery::platform::MainWindow& state) {
  using namespace glyphery::platform;
  state.description = &description;
  auto created = create_main_window(&state);
  check(std::holds_alternative<HWND>(created), "a second main window for the notice");
  if (!std::holds_alternative<HWND>(created)) return;
  HWND window = std::get<HWND>(created);
  const Painted blank = painted_rows(window);
  check(blank.first < 0, "without a notice the client area is the window colour only");
  show_notice(window, &state, glyphery::kInterfaceGaveUpNotice);
  const Painted notice = painted_rows(window);
  const int middle = notice.height / 2;
  check(notice.first >= 0 && notice.first < middle && notice.last > middle,
        "the notice is painted across the middle of the client area: rows " + std::to_string(notice.first) + "-" +
            std::to_string(notice.last) + " of " + std::to_string(notice.height));
  // Never shown, and left to the end of the process: destroying a main window ends the loop.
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
// at each tick until the text arrives or the deadline passes. A read may wait for the clipboard
// and answer later; the next one starts once it has.
void CALLBACK poll_expect_file(HWND window, UINT, UINT_PTR timer, DWORD) {
  static ULONGLONG deadline = 0;
  static bool reading = false;
  const auto expected = file_text(expect_file);
  if (!expected || expected->empty() || reading) return;
  if (deadline == 0) deadline = GetTickCount64() + 30'000;
  reading = true;
  clipboard->read_text([window, timer, expected = *expected](glyphery::Outcome outcome) {
    reading = false;
    const std::string got = outcome.ok ? outcome.value.get<std::string>() : outcome.value.dump();
    const bool matched = outcome.ok && got == expected;
    if (!matched && GetTickCount64() < deadline) return;
    KillTimer(window, timer);
    check(matched, "clipboard read gives the text xclip set: " + got);
    DestroyWindow(window);  // as a click on close would: the loop ends
  });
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
  static platform::MainWindow notice_window;

  platform::RunOptions options;
  options.on_first_window = [&] {
    HWND window = FindWindowW(platform::kMainWindowClass, nullptr);
    check(window != nullptr, "the main window exists");
    if (window == nullptr) return PostQuitMessage(1);
    const UINT dpi = GetDpiForWindow(window);
    const int expect_width = MulDiv(description.window.width, static_cast<int>(dpi), 96);
    const int expect_height = MulDiv(description.window.height, static_cast<int>(dpi), 96);
    SIZE size = client_size(window);
    check(size.cx == expect_width && size.cy == expect_height, "client area at start " + std::to_string(size.cx) + "x" +
                                                                   std::to_string(size.cy) + " at " +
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
    check_notice(description.window, notice_window);

    // The clipboard write goes through the poster, as replies from worker threads do.
    poster->post([&, window, written_marker] {
      clipboard->write_text(clipboard_text, [written_marker](Outcome outcome) {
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
