#include "core/shell/close_handshake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace glyphery {
namespace {

using namespace std::chrono_literals;

// A window whose timers fire only when the test says so, recording what the handshake asked of it.
struct FakeWindow {
  std::vector<std::string> calls;
  std::vector<std::function<void()>> timers;
  std::chrono::milliseconds delay{0};
  CloseHandshake handshake;

  FakeWindow() {
    handshake.attach({
        .ask_page = [this] { calls.emplace_back("ask_page"); },
        .start_timer =
            [this](std::chrono::milliseconds d, std::function<void()> fire) {
              delay = d;
              timers.push_back(std::move(fire));
            },
        .close_window = [this] { calls.emplace_back("close_window"); },
        .hide_window = [this] { calls.emplace_back("hide_window"); },
    });
  }

  void fire_timers() {
    for (auto& fire : timers) fire();
  }
};

TEST(CloseHandshake, AsksThePageAndClosesOnItsAnswerWithinTheLimit) {
  FakeWindow window;
  window.handshake.request_close();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page"}));
  EXPECT_EQ(window.delay, 500ms);
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::waiting);

  window.handshake.page_flushed();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "close_window"}));
  // The timer still fires later and must not close a second time.
  window.fire_timers();
  window.handshake.page_flushed();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "close_window"}));
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::closed);
}

TEST(CloseHandshake, ClosesWhenThePageNeverAnswers) {
  FakeWindow window;
  window.handshake.request_close();
  window.handshake.request_close();  // the user clicks again while the page is asked
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page"}));
  EXPECT_EQ(window.timers.size(), 1u);

  window.fire_timers();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "close_window"}));
  window.handshake.page_flushed();  // a late answer
  window.handshake.request_close();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "close_window"}));
}

TEST(CloseHandshake, ClosesAtOnceWhenThePageDiesWhileItIsAsked) {
  FakeWindow window;
  window.handshake.page_gone();  // a death with no close under way is the reload's affair
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::open);
  window.handshake.request_close();
  window.handshake.page_gone();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "close_window"}));
  window.fire_timers();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "close_window"}));
}

TEST(CloseHandshake, AnAnswerWithoutACloseRequestChangesNothing) {
  FakeWindow window;
  window.handshake.page_flushed();
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::open);
  EXPECT_TRUE(window.calls.empty());
  // A later close still asks the page first.
  window.handshake.request_close();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page"}));
}

TEST(CloseHandshake, ClosesAtOnceWhenNoPageCanAnswer) {
  FakeWindow window;
  window.handshake.request_close(/*page_can_answer=*/false);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"close_window"}));
  EXPECT_TRUE(window.timers.empty());

  CloseHandshake detached;  // no hooks attached: nothing to ask, nothing to wait for
  detached.request_close();
  EXPECT_EQ(detached.state(), CloseHandshake::State::closed);
}

TEST(CloseHandshake, HidesAfterTheFlushAndCanHideAndCloseAgain) {
  FakeWindow window;
  window.handshake.request_hide();
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::waiting);
  window.handshake.page_flushed();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "hide_window"}));
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::open);

  // The next hide waits for its own answer: the first hide's timer, firing late, ends nothing.
  window.handshake.request_hide();
  window.timers.front()();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "hide_window", "ask_page"}));
  window.timers.back()();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"ask_page", "hide_window", "ask_page", "hide_window"}));

  window.handshake.request_close();
  window.handshake.page_flushed();
  EXPECT_EQ(window.calls.back(), "close_window");
  EXPECT_EQ(window.handshake.state(), CloseHandshake::State::closed);
}

TEST(CloseHandshake, ACloseDuringAHideWinsAndAHideDuringACloseDoesNot) {
  FakeWindow hiding;
  hiding.handshake.request_hide();
  hiding.handshake.request_close();  // --quit while the window is on its way out
  hiding.handshake.page_flushed();
  EXPECT_EQ(hiding.calls, (std::vector<std::string>{"ask_page", "close_window"}));

  FakeWindow closing;
  closing.handshake.request_close();
  closing.handshake.request_hide();
  closing.fire_timers();
  EXPECT_EQ(closing.calls, (std::vector<std::string>{"ask_page", "close_window"}));

  FakeWindow unanswered;
  unanswered.handshake.request_hide(/*page_can_answer=*/false);
  EXPECT_EQ(unanswered.calls, (std::vector<std::string>{"hide_window"}));
  EXPECT_EQ(unanswered.handshake.state(), CloseHandshake::State::open);
}

}  // namespace
}  // namespace glyphery
