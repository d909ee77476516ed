// The Win32 typing flow's pieces under Wine: which WM_COPYDATA is a request of a later start, the
// running copy's listener answering over a real message from another thread (taken, declined,
// nobody there, one owner of the mutex at a time), the summon shortcut's keys as RegisterHotKey's
// and their registration (a combination another window holds is reported taken).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/shell/instance_command.h"
#include "core/shell/summon_shortcut.h"
#include "platform/win32/win32_hotkey.h"
#include "platform/win32/win32_instance.h"

namespace glyphery {
namespace {

using platform::InstanceAnswer;

TEST(Win32Instance, OnlyATaggedBoundedKnownLineIsARequest) {
  struct Case {
    ULONG_PTR tag;
    std::string bytes;
    // nullopt means the message must be refused.
    std::optional<InstanceCommand> expected;
  };
  // One trailing newline is optional: "quit" and "show\n" both parse, "quit\n\n" does not. The
  // explicit length 5 keeps the NUL inside the string, so it is counted in the size sent. The last
  // row starts with a known line but is 5 + 64 = 69 bytes long.
  const std::vector<Case> cases{
      {platform::kInstanceRequestTag, "show\n", InstanceCommand::show},
      {platform::kInstanceRequestTag, "toggle\n", InstanceCommand::toggle},
      {platform::kInstanceRequestTag, "quit", InstanceCommand::quit},
      {platform::kInstanceRequestTag + 1, "show\n", std::nullopt},
      {0, "quit\n", std::nullopt},
      {platform::kInstanceRequestTag, "", std::nullopt},
      {platform::kInstanceRequestTag, "reboot\n", std::nullopt},
      {platform::kInstanceRequestTag, "quit\n\n", std::nullopt},
      {platform::kInstanceRequestTag, std::string("quit\0", 5), std::nullopt},
      {platform::kInstanceRequestTag, "quit\n" + std::string(64, ' '), std::nullopt},
  };
  for (const auto& [tag, bytes, expected] : cases) {
    // lpData is a pointer to non-const, hence a mutable copy. An empty row is sent as a null
    // pointer with size 0.
    std::string copy = bytes;
    COPYDATASTRUCT data{tag, static_cast<DWORD>(copy.size()), copy.empty() ? nullptr : copy.data()};
    EXPECT_EQ(platform::instance_request_of(&data), expected) << tag << " " << bytes;
  }
  EXPECT_EQ(platform::instance_request_of(nullptr), std::nullopt);
  // A size beyond the limit is refused without reading the data it claims.
  COPYDATASTRUCT oversized{platform::kInstanceRequestTag, 1u << 30, const_cast<char*>("show\n")};
  // The claim is 1 GiB while the literal holds 5 characters and its NUL, so reading by the claimed
  // size would run far past it.
  EXPECT_EQ(platform::instance_request_of(&oversized), std::nullopt);
}

TEST(Win32Instance, NamesAreTheDataFoldersInTheSessionNamespace) {
  const auto names = platform::instance_names(instance_name("C:\\Users\\Ann\\AppData\\Roaming\\com.quorvel.glyphery"));
  EXPECT_TRUE(names.mutex.starts_with(L"Local\\glyphery-")) << names.mutex.size();
  EXPECT_TRUE(names.window_class.starts_with(L"glyphery-"));
  // "Local\" is six characters, so substr(6) leaves the part that starts with "glyphery-", the
  // same prefix the window class has; the difference has to come after it.
  EXPECT_NE(names.mutex.substr(6), names.window_class);  // the window's class is not the mutex's name
}

// A running copy on a thread of its own, with its message loop, as another process's would be.
class RunningCopy {
 public:
  // Returns only once the thread has tried to listen, so a test can send at once. `ready` may be a
  // local captured by reference because storing it is the thread's last use of it; `names` and
  // `take` are copied because the thread outlives the arguments.
  RunningCopy(const platform::InstanceNames& names, bool take) {
    std::atomic<bool> ready{false};
    thread_ = std::thread([&, names, take] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
      // The listener is local to the thread function: it is created and destroyed on the thread
      // that pumps its messages, and it is gone by the time join returns.
      platform::InstanceListener listener(names, [this, take](InstanceCommand command) {
        // The handler runs on the copy's thread while the test's thread may be in seen().
        std::lock_guard lock(mutex_);
        seen_.push_back(command);
        return take;
      });
      // listening_ and thread_id_ are plain members; they are published by the atomic store to
      // `ready`, which must therefore stay last.
      listening_ = listener.listening();
      thread_id_ = GetCurrentThreadId();
      ready = true;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    while (!ready) Sleep(5);
  }
  ~RunningCopy() { stop(); }

  // May be called twice: after the join the thread is no longer joinable. Without the join,
  // destroying thread_ would terminate the process.
  void stop() {
    if (!thread_.joinable()) return;
    // Posted to the thread, not to a window, so a copy whose listener failed to start ends the
    // same way. It needs the queue made by the PeekMessageW call above.
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  bool listening() const { return listening_; }
  std::vector<InstanceCommand> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::thread thread_;
  DWORD thread_id_ = 0;
  bool listening_ = false;
  std::mutex mutex_;
  std::vector<InstanceCommand> seen_;
};

// The process id keeps simultaneous runs apart and `what` keeps the tests of one run apart, so no
// other copy answers for the one under test.
platform::InstanceNames fresh_names(const char* what) {
  return platform::instance_names(
      instance_name(std::string("win32_typing_flow_test ") + what + " " + std::to_string(GetCurrentProcessId())));
}

TEST(Win32Instance, TheRunningCopyTakesOrDeclinesEachRequest) {
  const auto names = fresh_names("answers");
  EXPECT_EQ(platform::send_to_running_copy(names, InstanceCommand::show), InstanceAnswer::nobody);
  {
    // The end of this scope joins the copy's thread, which is why the next request finds nobody.
    RunningCopy taking(names, true);
    ASSERT_TRUE(taking.listening());
    for (const auto command : {InstanceCommand::show, InstanceCommand::toggle, InstanceCommand::quit})
      EXPECT_EQ(platform::send_to_running_copy(names, command), InstanceAnswer::accepted);
    EXPECT_EQ(taking.seen(),
              (std::vector<InstanceCommand>{InstanceCommand::show, InstanceCommand::toggle, InstanceCommand::quit}));
    // Someone else's WM_COPYDATA reaches the window unanswered and asks nothing of the copy.
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, names.window_class.c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    char text[] = "quit\n";
    // The bytes are a valid request of 5 characters, without the NUL; only the tag differs.
    COPYDATASTRUCT foreign{0x1234, sizeof text - 1, text};
    // SendMessageW returns after the other thread has handled the message, so the count can be
    // checked without waiting.
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&foreign)), 0);
    EXPECT_EQ(taking.seen().size(), 3u);
  }
  EXPECT_EQ(platform::send_to_running_copy(names, InstanceCommand::show), InstanceAnswer::nobody);
  RunningCopy declining(names, false);
  ASSERT_TRUE(declining.listening());
  EXPECT_EQ(platform::send_to_running_copy(names, InstanceCommand::show), InstanceAnswer::declined);
}

TEST(Win32Instance, OneCopyOwnsTheNameUntilItEnds) {
  const auto names = fresh_names("owner");
  auto first = std::make_unique<RunningCopy>(names, true);
  ASSERT_TRUE(first->listening());
  // The handlers differ so that the answer tells who gave it: `accepted` can only come from the
  // first copy.
  RunningCopy second(names, false);
  EXPECT_FALSE(second.listening());
  EXPECT_EQ(platform::send_to_running_copy(names, InstanceCommand::show), InstanceAnswer::accepted);
  // Waits for the first copy's thread, so the name is free before the third starts. The second is
  // still running but does not take the name over.
  first.reset();
  RunningCopy third(names, false);
  EXPECT_TRUE(third.listening());
  EXPECT_EQ(platform::send_to_running_copy(names, InstanceCommand::show), InstanceAnswer::declined);
}

TEST(Win32Hotkey, ShortcutsBecomeRegisterHotKeysModifiersAndKey) {
  constexpr UINT norepeat = MOD_NOREPEAT;
  const std::vector<std::pair<const char*, platform::Hotkey>> cases{
      {"Super+Alt+E", {MOD_WIN | MOD_ALT | norepeat, 'E'}},
      {"Ctrl+Shift+Space", {MOD_CONTROL | MOD_SHIFT | norepeat, VK_SPACE}},
      {"Alt+F12", {MOD_ALT | norepeat, VK_F12}},
      {"Ctrl+Alt+1", {MOD_CONTROL | MOD_ALT | norepeat, '1'}},
      {"Super+Period", {MOD_WIN | norepeat, VK_OEM_PERIOD}},
      {"Ctrl+BracketLeft", {MOD_CONTROL | norepeat, VK_OEM_4}},
      {"Alt+Grave", {MOD_ALT | norepeat, VK_OEM_3}},
  };
  for (const auto& [text, expected] : cases) {
    const auto shortcut = parse_summon_shortcut(text);
    ASSERT_TRUE(shortcut) << text;
    EXPECT_EQ(platform::hotkey_of(*shortcut), expected) << text;
  }
  // Built by hand, so the key name reaches hotkey_of without passing through the parser. The
  // lower-case "e" below must give 'E', since virtual-key codes for letters are the upper-case
  // characters.
  EXPECT_EQ(platform::hotkey_of(SummonShortcut{.alt = true, .keysym = "F13"}), std::nullopt);
  EXPECT_EQ(platform::hotkey_of(SummonShortcut{.alt = true, .keysym = "e"}),
            (platform::Hotkey{MOD_ALT | norepeat, 'E'}));
}

HWND test_window() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"GlypheryHotkeyTestWindow";
  // On the second call the class already exists and registration fails; the result is ignored
  // because the window can use the existing class.
  RegisterClassExW(&window_class);
  // Message-only: these tests run without a display.
  return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         window_class.hInstance, nullptr);
}

TEST(Win32Hotkey, ACombinationHeldElsewhereIsReportedTaken) {
  HWND one = test_window();
  HWND other = test_window();
  ASSERT_TRUE(one != nullptr && other != nullptr);
  const auto shortcut = parse_summon_shortcut("Super+Alt+E");
  {
    platform::SummonHotkey first(one);
    platform::SummonHotkey second(other);
    EXPECT_TRUE(first.take(shortcut));
    EXPECT_FALSE(second.take(shortcut));
    // From here the second window holds this combination in place of none; its failed attempt left
    // it able to take another.
    EXPECT_TRUE(second.take(parse_summon_shortcut("Super+Alt+Period")));  // a free one
    EXPECT_TRUE(first.take(shortcut));                                    // taking its own again is no conflict
    EXPECT_FALSE(first.take(std::nullopt));                               // none: released
    // Succeeds only because the first window let go in the line before.
    EXPECT_TRUE(second.take(shortcut));
    EXPECT_FALSE(first.take(SummonShortcut{.alt = true, .keysym = "F13"}));
  }
  // The destructors released theirs.
  platform::SummonHotkey again(one);
  // The second window held this combination last, so success here shows that its destructor gave
  // it up.
  EXPECT_TRUE(again.take(shortcut));
  DestroyWindow(one);
  DestroyWindow(other);
}

}  // namespace
}  // namespace glyphery
