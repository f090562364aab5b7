/*
 * Feeds tables of script text to the whole-number and decimal parsers, and fixed strings to the
 * helpers that escape, unescape and read hex bytes. A table row pairs a text and its bounds with
 * either the wanted value or an empty optional. For a refusal the parser must also put its reason
 * in the caller's error string, which the test searches for a fragment. The tests share no state,
 * so they can run in any order.
 */
#include "app/runner/numbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace app {
namespace {

using ::testing::HasSubstr;

struct WholeCase {
  const char* text;
  long long min, max;
  // nullopt marks a row that must be refused; only then is the reason compared.
  std::optional<long long> want;
  const char* why;  // part of the refusal
};

TEST(ScriptNumbers, WholeNumbersAreRangeChecked) {
  // Both bounds belong to the range, as 0 in 0 to 0 shows. 4294967298 is 2^32 + 2, so a parser
  // that cut it to 32 bits would see 2 and accept it.
  const WholeCase cases[] = {
      {"42", 0, 100, 42, ""},
      {"+7", -10, 10, 7, ""},
      {"-7", -10, 10, -7, ""},
      {"0", 0, 0, 0, ""},
      {"101", 0, 100, std::nullopt, "out of range (0 to 100)"},
      {"-1", 0, 100, std::nullopt, "out of range"},
      {"12345678901234567890", 0, INT32_MAX, std::nullopt, "out of range"},
      {"4294967298", 0, INT32_MAX, std::nullopt, "out of range"},
      {"99999999999999999999999999", LLONG_MIN, LLONG_MAX, std::nullopt, "out of range"},
      {"", 0, 1, std::nullopt, "not a whole number"},
      {"1.5", 0, 9, std::nullopt, "not a whole number"},
      {"1e3", 0, 9999, std::nullopt, "not a whole number"},
      {"0x10", 0, 99, std::nullopt, "not a whole number"},
      {"+-3", -9, 9, std::nullopt, "not a whole number"},
      {" 3", 0, 9, std::nullopt, "not a whole number"},
  };
  for (const WholeCase& c : cases) {
    std::string error;
    const auto got = ParseWhole(c.text, c.min, c.max, &error);
    EXPECT_EQ(got, c.want) << c.text;
    if (!c.want) {
      EXPECT_THAT(error, HasSubstr(c.why)) << c.text;
    }
  }
}

struct DecimalCase {
  const char* text;
  double min, max;
  std::optional<double> want;
  const char* why;
};

TEST(ScriptNumbers, DecimalsAreFiniteAndInRange) {
  // 1e39 fits a double but lies past FLT_MAX, about 3.4e38, so the row's bounds refuse it. 1e400
  // overflows double itself and must still be reported as out of range, not as malformed.
  const DecimalCase cases[] = {
      {"2.5", 0, 10, 2.5, ""},
      {"+4", 0, 10, 4.0, ""},
      {"-1e-3", -1, 1, -0.001, ""},
      {".5", 0, 1, 0.5, ""},
      {"3600", 0, 3600, 3600.0, ""},
      {"1e30", 0, 3600, std::nullopt, "out of range (0 to 3600)"},
      {"1e39", -FLT_MAX, FLT_MAX, std::nullopt, "out of range"},
      {"1e400", -1e308, 1e308, std::nullopt, "out of range"},
      {"-0.5", 0, 1, std::nullopt, "out of range"},
      {"inf", 0, 1e9, std::nullopt, "not a number"},
      {"nan", 0, 1, std::nullopt, "not a number"},
      {"infinity", 0, 1, std::nullopt, "not a number"},
      {"0x1p3", 0, 100, std::nullopt, "not a number"},
      {"1e", 0, 100, std::nullopt, "not a number"},
      {"", 0, 1, std::nullopt, "not a number"},
      {"-", 0, 1, std::nullopt, "not a number"},
      {"1,5", 0, 9, std::nullopt, "not a number"},
  };
  for (const DecimalCase& c : cases) {
    std::string error;
    const auto got = ParseDecimal(c.text, c.min, c.max, &error);
    // The comparison is exact, with no tolerance: -1e-3 has to give the same double as the literal
    // -0.001.
    EXPECT_EQ(got, c.want) << c.text;
    if (!c.want) {
      EXPECT_THAT(error, HasSubstr(c.why)) << c.text;
    }
  }
}

TEST(ScriptNumbers, PrintableShowsEveryByte) {
  using namespace std::string_literals;
  EXPECT_EQ(Printable("plain text"), "plain text");
  // The s suffix keeps the length, so the NUL and the b after it reach Printable.
  EXPECT_EQ(Printable("a\0b"s), "a\\x00b");
  EXPECT_EQ(Printable("line\nbreak\x1b[2J"), "line\\x0abreak\\x1b[2J");
  EXPECT_EQ(Printable("Ümlaut €"), "Ümlaut €");         // well-formed UTF-8 stays
  // 0xff occurs nowhere in UTF-8, and 0xc3 opens a two-byte sequence that has no second byte here.
  EXPECT_EQ(Printable("\xff\xc3"), "\\xff\\xc3");       // broken UTF-8 does not
}

TEST(ScriptNumbers, EscapesAndHexBytes) {
  using namespace std::string_literals;
  std::string error;
  EXPECT_EQ(Unescape("a\\nb\\t\\0\\\\\\x7b", &error), "a\nb\t\0\\{"s);
  EXPECT_EQ(Unescape("plain", &error), "plain");
  // In turn: a backslash with nothing after it, an unknown letter, one hex digit where two are
  // needed, and two characters that are not hex.
  for (const char* bad : {"ends with \\", "\\q", "\\x4", "\\xzz"}) {
    EXPECT_FALSE(Unescape(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(DecodeHex("7b 22 0A ff", &error), "\x7b\x22\x0a\xff"s);
  // Empty input is a success holding an empty string, not a refusal.
  EXPECT_EQ(DecodeHex("", &error), "");
  EXPECT_FALSE(DecodeHex("7", &error));
  // Spaces may stand between pairs but not split one.
  EXPECT_FALSE(DecodeHex("7 b", &error));
  EXPECT_FALSE(DecodeHex("0g", &error));
}

}  // namespace
}  // namespace app
