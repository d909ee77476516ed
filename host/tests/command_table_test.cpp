/*
 * Registers handlers that throw or reply more than once and checks that the caller still receives
 * a single outcome. An exception becomes an internal_error outcome, unless a reply came before it:
 * the first outcome stands, and a later reply or throw adds nothing.
 */
#include "core/channel/command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace glyphery {
namespace {

// Calls `name` and collects every outcome it settles with.
std::vector<Outcome> outcomes_of(const CommandTable& table, const std::string& name) {
  std::vector<Outcome> outcomes;
  // The callback writes to a local vector, so a handler used here has to settle before call
  // returns.
  CommandTable::call(*table.find(name), Json::object(), [&](const Outcome& outcome) { outcomes.push_back(outcome); });
  return outcomes;
}

TEST(CommandTable, EveryCommandEndsWithExactlyOneOutcomeEvenWhenItThrows) {
  CommandTable table;
  table.add_sync("sync_throws", [](const Json&) -> Outcome { throw std::runtime_error("boom"); });
  // An int has no what(), so the outcome is the bare code with no text after it.
  table.add_sync("sync_throws_other", [](const Json&) -> Outcome { throw 7; });
  table.add_async("async_throws", [](const Json&, const Reply&) { throw std::runtime_error("disk"); });
  table.add_async("replies_then_throws", [](const Json&, const Reply& reply) {
    reply(Outcome::success(1));
    throw std::runtime_error("late");
  });
  table.add_async("replies_twice", [](const Json&, const Reply& reply) {
    reply(Outcome::failure("first"));
    reply(Outcome::success());
  });

  const struct {
    const char* name;
    Json value;
  } cases[] = {
      {"sync_throws", "internal_error: boom"},
      {"sync_throws_other", "internal_error"},
      {"async_throws", "internal_error: disk"},
      {"replies_then_throws", 1},
      {"replies_twice", "first"},
  };
  for (const auto& c : cases) {
    const auto outcomes = outcomes_of(table, c.name);
    ASSERT_EQ(outcomes.size(), 1u) << c.name;
    EXPECT_EQ(outcomes[0].value, c.value) << c.name;
  }
  // The text after the colon is the exception's what(), whose wording comes from the standard
  // library.
  EXPECT_EQ(run_guarded([]() -> Outcome { throw std::bad_alloc(); }).value, "internal_error: std::bad_alloc");
}

}  // namespace
}  // namespace glyphery
