// How often the interface is loaded again after its web process died: at most `max_reloads`
// deaths in any `period`. Beyond that a page that kills its process at every start would spin
// for ever, so the window shows a message instead.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string_view>

namespace glyphery {

// What the window says instead of the interface once the budget is spent.
inline constexpr std::string_view kInterfaceGaveUpNotice = "界面意外停止了多次。请关闭窗口后重新打开 Glyphery。";

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ReloadBudget(std::size_t max_reloads = 3, Clock::duration period = std::chrono::minutes(1))
      : max_reloads_(max_reloads), period_(period) {}

  // Notes a death at `now`; true when the interface may be loaded again.
  bool allow(Clock::time_point now) {
    while (!deaths_.empty() && now - deaths_.front() >= period_) deaths_.pop_front();
    deaths_.push_back(now);
    return deaths_.size() <= max_reloads_;
  }

  // Deaths within the last period, the latest included.
  std::size_t recent_deaths() const { return deaths_.size(); }

 private:
  std::size_t max_reloads_;
  Clock::duration period_;
  std::deque<Clock::time_point> deaths_;
};

}  // namespace glyphery
