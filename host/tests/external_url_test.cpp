#include "core/links/external_url.h"

#include <algorithm>
#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace glyphery {
namespace {

TEST(OpenExternalUrl, RefusesAddressesWithoutTheExactPrefix) {
  for (const char* url : {"HTTPS://example.com/", "Http://example.com/", " https://example.com/",
                          "mailto:someone@example.com", "https:/example.com", "file:///etc/passwd", "", "-https://x"}) {
    EXPECT_FALSE(has_web_address_prefix(url)) << url;
  }
  EXPECT_TRUE(has_web_address_prefix("https://example.com/"));
  EXPECT_TRUE(has_web_address_prefix("http://example.com/"));
  // An address with a NUL byte in it is refused before anything starts, on every system.
  const auto started = start_url_opener(std::string("https://x/\0calc", 15));
  ASSERT_TRUE(std::holds_alternative<Outcome>(started));
  EXPECT_EQ(std::get<Outcome>(started).value, "invalid_url");
}

}  // namespace
}  // namespace glyphery

// Programs started for real: a fake xdg-open on a private PATH (POSIX shell scripts). On Windows
// the opener is cmd's "start", which under Wine would open the machine's browser; the command line
// it gets is checked below instead.
#if !defined(_WIN32)
#include "fake_program.h"

namespace glyphery {
namespace {

using testing::PrivatePath;
using testing::read_lines;

TEST(OpenExternalUrl, RejectsAddressesWithoutTheExactPrefixAndStartsNothing) {
  PrivatePath path;
  const auto record = path.folder() / "record.txt";
  path.add_recorder("xdg-open", record, 0);
  for (const char* url : {"HTTPS://example.com/", "Http://example.com/", " https://example.com/",
                          "mailto:someone@example.com", "https:/example.com", "file:///etc/passwd", "", "-https://x"}) {
    const Outcome outcome = open_external_url(url);
    EXPECT_FALSE(outcome.ok) << url;
    EXPECT_EQ(outcome.value, "invalid_url") << url;
  }
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(OpenExternalUrl, PassesTheAddressAsOneArgumentWithoutAShell) {
  PrivatePath path;
  const auto record = path.folder() / "record.txt";
  path.add_recorder("xdg-open", record, 0);
  const std::string url = "https://example.com/a b?x=1&y=$(touch pwned);echo `id`|cat>out";
  const Outcome outcome = open_external_url(url);
  EXPECT_TRUE(outcome.ok) << outcome.value;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_EQ(read_lines(record), (std::vector<std::string>{url, "count=1"}));
  EXPECT_FALSE(std::filesystem::exists(path.folder() / "pwned"));

  EXPECT_TRUE(open_external_url("http://example.com/").ok);
  EXPECT_EQ(read_lines(record).at(2), "http://example.com/");
}

TEST(OpenExternalUrl, ReportsAFailingOpener) {
  PrivatePath path;
  path.add_recorder("xdg-open", path.folder() / "record.txt", 3);
  const Outcome outcome = open_external_url("https://example.com/");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, "open_url_failed");
}

TEST(OpenExternalUrl, ReportsTheSystemErrorWhenTheOpenerCannotStart) {
  PrivatePath path;  // empty: no xdg-open anywhere
  const Outcome outcome = open_external_url("https://example.com/");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, std::generic_category().message(ENOENT));
}

}  // namespace
}  // namespace glyphery
#endif

namespace glyphery {
namespace {

TEST(WindowsOpenUrlCommandLine, QuotesTheAddressForCmd) {
  const std::string prefix = R"(cmd.exe /d /e:ON /v:OFF /s /c "start "" ")";
  struct Case {
    std::string url;
    std::string quoted;  // what stands between the address's quotes
  };
  const Case cases[] = {
      {"https://example.com/", "https://example.com/"},
      {"https://x.test/a b", "https://x.test/a b"},
      {"https://x.test/?a=1&b=2|c<d>e^f(g)!h", "https://x.test/?a=1&b=2|c<d>e^f(g)!h"},
      {"https://x.test/%PATH%", "https://x.test/%%cd:~,%PATH%%cd:~,%"},
      {"https://x.test/%20", "https://x.test/%%cd:~,%20"},
      {"https://x.test/\"&calc&\"", "https://x.test/%%cd:~,%22&calc&%%cd:~,%22"},
      {"https://x.test/a\r\nb", "https://x.test/a%%cd:~,%0D%%cd:~,%0Ab"},
      {"https://x.test/\\", "https://x.test/\\"},
      {"https://\xe4\xbe\x8b.test/", "https://\xe4\xbe\x8b.test/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_open_url_command_line(c.url), prefix + c.quoted + "\"\"") << c.url;
  }
}

TEST(WindowsOpenUrlCommandLine, NoAddressCanLeaveItsQuotesOrExpandAVariable) {
  const std::string hostile[] = {
      "https://x/\"&calc", "https://x/\"\"|calc", "https://x/%USERPROFILE%",           "https://x/%%",
      "https://x/^\"^&",   "https://x/\n&calc",   std::string("https://x/\0calc", 15), "https://x/%cd:~,%",
  };
  for (const std::string& url : hostile) {
    const std::string line = windows_open_url_command_line(url);
    // Only the six quotes of the frame: the address never closes its own.
    EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 6) << line;
    // Every "%" belongs to the inert "%%cd:~,%" form.
    std::string rest = line;
    for (std::size_t at; (at = rest.find("%%cd:~,%")) != std::string::npos;) rest.erase(at, 8);
    EXPECT_EQ(rest.find('%'), std::string::npos) << line;
    EXPECT_EQ(rest.find_first_of("\r\n", 0), std::string::npos) << line;
    EXPECT_EQ(rest.find('\0'), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace glyphery
