/*
 * Checks the guards around JSON parsing: limits on size and depth, refusal of NUL bytes, and error
 * texts that stay short. ScanDepth is tested alone, then Parse through its result and its reason,
 * then the helpers that quote or describe a value.
 */
#include "engine/core/json_input.h"

#include <gtest/gtest.h>

#include <string>

namespace eng::json_input {
namespace {

TEST(JsonInput, DepthCountsBracketsOutsideStringsOnly) {
  // In the third case the openers {, [, {, [ are nested, giving 4. Brackets inside strings add
  // nothing, even after an escaped quote.
  const struct {
    const char* text;
    int depth;
  } cases[] = {
      {"5", 0},
      {"[]", 1},
      {"{\"a\": [1, {\"b\": []}]}", 4},
      {"\"[[[[\"", 0},
      {"[\"]\", [\"\\\"[\"]]", 2},
      {"[\"\\\\\", [[]]]", 3},  // an escaped backslash ends the escape
      {"]]][", 1},              // stray closers never go below 0
  };
  for (const auto& c : cases) EXPECT_EQ(ScanDepth(c.text, 100).depth, c.depth) << c.text;
}

TEST(JsonInput, ParseRefusesWhatTheParserWouldMisread) {
  // 64 bytes and 3 levels. In the second case the fourth opener sits at offset 11, which the
  // reason must name. The NUL cases pass a length, since a plain literal would end at the NUL.
  const Limits limits{64, 3};
  const struct {
    std::string text;
    const char* reason;  // empty: accepted
  } cases[] = {
      {"{\"a\": [1, [2]]}", ""},
      {"{\"a\": [1, [[2]]]}", "nested deeper than 3 levels (at offset 11)"},
      {std::string("{}\0garbage", 10), "a NUL byte at offset 2"},
      {std::string("{\"a\": \"x\0\"}", 11), "a NUL byte at offset 8"},
      {std::string(65, ' '), "longer than 64 bytes"},
      {"{} x", "not valid JSON"},
      {"", "not valid JSON"},
  };
  for (const auto& c : cases) {
    std::string why;
    const bool parsed = Parse(c.text, limits, &why).has_value();
    EXPECT_EQ(parsed, *c.reason == 0) << c.text;
    if (*c.reason) {
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

TEST(JsonInput, ReasonsStayShortWhateverTheInputHolds) {
  // The parser's message would end with the whole unterminated string.
  const std::string longString = "[\"" + std::string(100000, 'x');
  std::string why;
  // About 100 KB is well under the limit of 1 << 20 bytes, so the text gets past the size check.
  EXPECT_FALSE(Parse(longString, {1 << 20, 8}, &why));
  EXPECT_LT(why.size(), 260u);
  const std::string deep(100000, '[');
  EXPECT_FALSE(Parse(deep, {1 << 20, 8}, &why));
  EXPECT_LT(why.size(), 100u);
  // 5006 characters whose value is too large for a double.
  const std::string longNumber = std::string(5000, '1') + "e99999";
  EXPECT_FALSE(Parse(longNumber, {1 << 20, 8}, &why));
  EXPECT_LT(why.size(), 260u);
}

TEST(JsonInput, QuoteAndDescribeNeverRepeatTheWholeValue) {
  EXPECT_EQ(QuoteShort("coin"), "\"coin\"");
  EXPECT_EQ(QuoteShort(std::string(100, 'a'), 4), "\"aaaa...\"");
  EXPECT_EQ(QuoteShort("a\"\n"), "\"a\\\"\\n\"");
  // The limit counts bytes: 3 bytes hold one whole two-byte character and half of the next.
  EXPECT_EQ(QuoteShort("\xC3\xA9\xC3\xA9", 3), "\"\xC3\xA9\xEF\xBF\xBD...\"") << "a cut character becomes U+FFFD";
  nlohmann::json big = nlohmann::json::array();
  for (int i = 0; i < 1000; ++i) big.push_back(nlohmann::json::array({i}));
  EXPECT_EQ(Describe(big), "a list of 1000");
  EXPECT_EQ(Describe(nlohmann::json::object()), "an object of 0 members");
  EXPECT_EQ(Describe(nlohmann::json(std::string(1000, 'x'))), "a string");
  EXPECT_EQ(Describe(nlohmann::json(nullptr)), "null");
  EXPECT_EQ(Describe(nlohmann::json(5)), "the number 5");
}

}  // namespace
}  // namespace eng::json_input
