// Command-line options: numbers are range-checked and a refusal says which option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// One command line without the program name, and whether it must be accepted.
struct Case {
  std::vector<const char*> args;
  bool ok;
  const char* errorPart;  // part of the refusal, when refused
};

// Takes the arguments by value so that it can put a program name in front, in the place where
// argv[0] stands. The cast is there because ParseOptions takes argv as char**.
bool Parse(std::vector<const char*> args, app::Options& out, std::string& error) {
  args.insert(args.begin(), "farmhaul");
  return app::ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), out, &error);
}

TEST(Options, NumbersAreCheckedAgainstTheirRange) {
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value, and is refused as a seed.
  // The last row ends before its value, so it expects the missing-value message instead of an
  // option name.
  const std::vector<Case> cases = {
      {{"--headless", "--seconds", "2.5"}, true, ""},
      {{"--headless", "--seed", "18446744073709551615"}, false, "--seed"},
      {{"--headless", "--seed", "-1"}, false, "--seed"},
      {{"--headless", "--seed", "12x"}, false, "--seed"},
      {{"--headless", "--seconds", "1e30"}, false, "--seconds"},
      {{"--headless", "--seconds", "-3"}, false, "--seconds"},
      {{"--headless", "--seconds", "nan"}, false, "--seconds"},
      {{"--headless", "--seconds", "inf"}, false, "--seconds"},
      {{"--offscreen", "--after", "1e9"}, false, "--after"},
      {{"--headless", "--seconds"}, false, "needs a value"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so no value or message carries over from the row before.
    app::Options opt;
    std::string error;
    const bool ok = Parse(c.args, opt, error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ok, c.ok) << line << "-> " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << line << "-> " << error;
    }
  }
}

TEST(Options, ParsedValuesArrive) {
  app::Options opt;
  std::string error;
  // Stops the test on a refusal, since the fields below would then mean nothing.
  ASSERT_TRUE(Parse({"--headless", "--seed", "42", "--seconds", "3", "--scene", "FarmingForest"}, opt, error)) << error;
  EXPECT_EQ(opt.seed, 42u);
  EXPECT_DOUBLE_EQ(opt.seconds, 3.0);
  EXPECT_EQ(opt.scene, "FarmingForest");
}

}  // namespace
