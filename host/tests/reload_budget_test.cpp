#include "core/shell/reload_budget.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, AllowsThreeReloadsAMinuteThenRefusesUntilTheOldDeathsAge) {
  ReloadBudget budget;
  const auto start = ReloadBudget::Clock::time_point{} + 1h;
  EXPECT_TRUE(budget.allow(start));
  EXPECT_TRUE(budget.allow(start + 10s));
  EXPECT_TRUE(budget.allow(start + 20s));
  EXPECT_FALSE(budget.allow(start + 30s));
  EXPECT_EQ(budget.recent_deaths(), 4u);
  EXPECT_FALSE(budget.allow(start + 59s));
  // The first two deaths have aged out, but four remain within the last minute: still refused.
  EXPECT_FALSE(budget.allow(start + 70s));
  // Once the page has lived long enough, a later death reloads again.
  EXPECT_TRUE(budget.allow(start + 200s));
  EXPECT_EQ(budget.recent_deaths(), 1u);
}

}  // namespace
}  // namespace glyphery
