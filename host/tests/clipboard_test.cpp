#include "core/commands/clipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace glyphery {
namespace {

class RecordingClipboard : public ClipboardBackend {
 public:
  void write_text(const std::string& text, Reply reply) override {
    written.push_back(text);
    reply(Outcome::success());
  }
  void read_text(Reply reply) override { reply(Outcome::success(written.empty() ? "" : written.back())); }
  std::vector<std::string> written;
};

TEST(ClipboardCommands, WriteTheWholeTextOrRefuseIt) {
  RecordingClipboard backend;
  CommandTable table;
  register_clipboard_commands(table, backend);
  auto write = [&](const Json& args) {
    std::optional<Outcome> outcome;
    CommandTable::call(*table.find("clipboard_write_text"), args, [&](Outcome o) { outcome = std::move(o); });
    return outcome.value_or(Outcome::failure("no reply"));
  };

  EXPECT_TRUE(write({{"text", "复制 😀"}}).ok);
  // A NUL would cut the text on the system clipboard: refused, nothing written.
  for (const std::string& text : {std::string("a\0b", 3), std::string("\0", 1), std::string("😀\0", 5)}) {
    const Outcome outcome = write({{"text", text}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.value, "text_contains_nul");
  }
  EXPECT_EQ(write({{"text", 5}}).value, "text_must_be_a_string");
  EXPECT_EQ(backend.written, std::vector<std::string>{"复制 😀"});
}

}  // namespace
}  // namespace glyphery
