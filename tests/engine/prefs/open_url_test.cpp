/*
 * Runs one table of addresses, each marked accepted or refused, first through the two checking
 * functions and then through OpenUrl with a real launcher script, so the checks and the opener are
 * held to the same list. With an empty launcher, OpenUrl records an accepted address and the test
 * looks at that record; with a path, a child process is started and its effects are watched from
 * outside, through /proc or a marker file. The log and the list of opened addresses outlive a
 * single test, so the fixture clears both before each one. Launchers run on their own time, which
 * is why their results are polled for.
 */
#include "engine/prefs/open_url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/prefs/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct UrlCase {
  std::string url;
  bool accepted;
};

const std::vector<UrlCase>& UrlCases() {
  static const std::vector<UrlCase> cases = {
      {"http://example.com", true},
      {"https://example.com/path?q=1&r=2#frag", true},
      {"HTTPS://example.com/a?b=c", true},
      {"hTtP://a", true},
      {"https://user:pw@host.example:8443/x", true},
      {"http://[::1]:8080/", true},
      {"https://example.com/a;b=c,d=$e'f'(g)*+!~%20", true},
      {"", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://a", false},
      {"mailto:farmer@example.com", false},
      {"data:text/html,hi", false},
      {"http:/example.com", false},
      {"http://", false},
      {"https://", false},
      {"http:///path", false},
      {"http://:80/", false},
      {"http://user@/", false},
      {"http://?q", false},
      {"http://[::1/", false},
      {"https://x y", false},
      {" http://example.com", false},
      {"http://example.com ", false},
      {"http://exa\nmple.com", false},
      {"http://a\tb", false},
      {"http://a/\r\nSet-Cookie: x", false},
      {"http://a/\x7f", false},
      {"http://a/\x1b[31m", false},
      {"http://a/\0b"s, false},
      {"http://ex\xc3\xa4mple.com", false},
      {"; rm -rf /", false},
      {"http://a/`id`", false},
      {"http://a/\"quoted\"", false},
      {"http://a/<script>", false},
      {"http://a\\@b", false},
      {"--help", false},
      {"http://a/" + std::string(5000, 'x'), false},
  };
  return cases;
}

class OpenUrlTest : public ::testing::Test {
 protected:
  // Refusals are expected here, so stderr output is off while a test runs; log::Lines() still
  // holds them for the assertions. TearDown puts the level back to Info for whatever test runs
  // next in the process.
  void SetUp() override {
    log::Clear();
    log::SetStderrLevel(LogLevel::Off);
    ClearOpenedUrls();
  }
  void TearDown() override { log::SetStderrLevel(LogLevel::Info); }

  test::TempDir dir;
};

// Makes an address fit for a failure message: the first 60 bytes, with control and non-ASCII bytes
// shown as '?'. The 5000-character row would otherwise flood the output.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s.substr(0, 60)) out += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
  return out;
}

TEST_F(OpenUrlTest, OnlyPlainHttpAddressesAreOpenable) {
  for (const UrlCase& c : UrlCases()) {
    EXPECT_EQ(IsOpenableUrl(c.url), c.accepted) << Printable(c.url);
    // An empty reason means accepted, so the two functions must agree on each row.
    EXPECT_EQ(UrlRefusalReason(c.url).empty(), c.accepted) << Printable(c.url);
  }
}

TEST_F(OpenUrlTest, RefusalLoggedWithoutControlCharacters) {
  EXPECT_FALSE(OpenUrl("http://a/\nFAKE LOG LINE\x1b[0m", ""));
  ASSERT_EQ(log::Lines().size(), 1u);
  const LogLine& line = log::Lines().back();
  EXPECT_EQ(line.level, LogLevel::Warning);
  EXPECT_EQ(line.text.rfind("OpenUrl refused: ", 0), 0u) << line.text;
  // The raw newline and escape byte must be gone, and the newline must show up as the four
  // characters \x0a, so one refusal stays one log line.
  EXPECT_EQ(line.text.find_first_of("\n\x1b"), std::string::npos) << line.text;
  EXPECT_NE(line.text.find("\\x0a"), std::string::npos) << line.text;
  EXPECT_TRUE(OpenedUrls().empty());
}

TEST_F(OpenUrlTest, EmptyLauncherRecordsAcceptedAddressesOnly) {
  EXPECT_TRUE(OpenUrl("https://example.com/rate", ""));
  EXPECT_FALSE(OpenUrl("javascript:alert(1)", ""));
  ASSERT_EQ(OpenedUrls().size(), 1u);
  EXPECT_EQ(OpenedUrls().back(), "https://example.com/rate");

  ClearOpenedUrls();
  // Six more than the list keeps, whatever that limit is: addresses 0 to 5 fall off the front and
  // 6 becomes the oldest.
  const int total = static_cast<int>(kOpenedUrlsKept) + 6;
  for (int i = 0; i < total; ++i) OpenUrl(Cat("https://example.com/", i), "");
  ASSERT_EQ(OpenedUrls().size(), kOpenedUrlsKept);
  EXPECT_EQ(OpenedUrls().front(), "https://example.com/6");
  EXPECT_EQ(OpenedUrls().back(), Cat("https://example.com/", total - 1));
}

TEST_F(OpenUrlTest, LauncherThatCannotStartFails) {
  // Nothing creates this file, so the address passes the checks but the start fails, and a failed
  // start must not be recorded as opened.
  EXPECT_FALSE(OpenUrl("https://example.com", (dir / "no_such_launcher").string()));
  EXPECT_TRUE(log::Contains("cannot start"));
  EXPECT_TRUE(OpenedUrls().empty());
}

// Children of this process that have exited but not been reaped.
int ZombieChildren() {
  const std::string self = std::to_string(::getpid());
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Process directories have all-digit names; entries such as "meminfo" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end while its stat is read: the read then fails with
    // ESRCH, which the stream throws; that process is no zombie of ours.
    std::string stat;
    try {
      std::ifstream in(entry.path() / "stat");
      stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    // For "12 (my prog) Z 77 ..." the text after the last ')' is " Z 77 ...", giving state Z and
    // parent 77. Searching from the end also copes with a ')' inside the name.
    const std::size_t close = stat.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self && state == "Z") ++zombies;
  }
  return zombies;
}

// Up to 30 s: on a loaded machine a reaper thread or a launcher can wait for a
// core; a passing run returns as soon as the condition holds.
template <class Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 3000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look, for a condition that came true during the final sleep.
  return pred();
}

TEST_F(OpenUrlTest, StartedLauncherIsReapedWithoutWaiting) {
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(OpenUrl(Cat("https://example.com/", i), "/bin/true"));
  EXPECT_EQ(OpenedUrls().size(), 5u);
  EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; }));
}

// A file that does not exist yet gives an empty list, so this can be polled before the first
// launcher has written.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(OpenUrlTest, LauncherGetsTheAcceptedAddressVerbatim) {
  const fs::path marker = dir / "marker";
  const fs::path launcher = dir / "launcher.sh";
  {
    // The inner scope closes the stream before the script is run: its text is then flushed, and
    // Linux refuses to execute a file still open for writing.
    std::ofstream script(launcher);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << marker.string() << "'\n";
  }
  fs::permissions(launcher, fs::perms::owner_all);

  // If anything went through a shell, this would create the file.
  const fs::path pwned = dir / "pwned";
  std::vector<UrlCase> cases = UrlCases();
  // A shell would expand ${IFS} to whitespace, so the address can spell a touch command without a
  // literal space, which would get it refused.
  cases.push_back({Cat("https://example.com/;touch${IFS}", pwned.string(), ";$(touch${IFS}", pwned.string(), ")"), true});

  std::vector<std::string> expected;
  for (const UrlCase& c : cases) {
    EXPECT_EQ(OpenUrl(c.url, launcher.string()), c.accepted) << Printable(c.url);
    if (c.accepted) expected.push_back(c.url);
  }
  ASSERT_TRUE(WaitFor([&] { return Lines(marker).size() >= expected.size(); }));
  // Give a wrongly started launcher time to show up too.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<std::string> got = Lines(marker);
  // The launchers run side by side and may append in any order, so both lists are sorted before
  // comparing. Equality then catches a missing, doubled or altered address as well as a refused
  // one that got through.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(fs::exists(pwned));
}

}  // namespace
}  // namespace eng
