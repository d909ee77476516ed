#include "core/downloads/file_name.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

TEST(CleanDownloadFileName, FollowsTheCleaningTable) {
  struct Case {
    std::string requested;
    std::string expected;
  };
  const Case cases[] = {
      {"emoji-1f600-android.gif", "emoji-1f600-android.gif"},
      {"emoji-26a0_fe0f-dynamic.gif", "emoji-26a0_fe0f-dynamic.gif"},
      {"\u7b11\u8138\u56fe.gif", "___.gif"},  // three Chinese characters: one "_" each
      {" a b.gif ", "a_b.gif"},
      {"../x.gif", ".._x.gif"},
      {"..\\x.gif", ".._x.gif"},
      {"/etc/passwd", "_etc_passwd"},
      {"   ", "emoji.gif"},
      {"", "emoji.gif"},
      // Unicode white space at the ends goes; inside it is replaced.
      {"\t\u3000\u00a0a\u2003b.gif\n\u2029", "a_b.gif"},
      {"\u3000", "emoji.gif"},
      {"\U0001F600.gif", "_.gif"},  // four bytes, one character
      {std::string("a\xff"
                   "b.gif"),
       "a_b.gif"},  // an invalid byte counts as one character
      {"a:b*c?.gif", "a_b_c_.gif"},
      {"..", ".."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clean_download_file_name(c.requested), c.expected) << "requested: " << c.requested;
  }
}

}  // namespace
}  // namespace glyphery
