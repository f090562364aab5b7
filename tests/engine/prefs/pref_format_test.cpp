/*
 * Feeds hand-written JSON texts to Decode and checks how far a defect reaches: one in the document
 * refuses the whole text with a reason, while one in a single entry drops that entry and keeps its
 * neighbours. Document wraps entries in a valid outer object, so such a case differs from a good
 * text only in its entries. The tests also hold the reports to a bounded size, however long or
 * numerous the bad input is.
 */
#include "engine/prefs/pref_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace eng::pref_format {
namespace {

// The argument is pasted in raw as the members of "prefs", without outer braces; an empty argument
// gives "prefs": {}.
std::string Document(std::string_view prefs) {
  return Cat("{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": {", prefs, "}}");
}

// Nested(2) is "[[]]". The brackets balance, so the text is valid JSON and depth is the one thing
// to refuse it for.
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Small inputs, each with what Decode must make of it: refused whole (and why),
// or accepted with some entries kept and some dropped.
TEST(PrefFormatDecode, TableOfSmallInputs) {
  // The defaults let a row stop early: a refused row needs no more than its reason, and a clean
  // accepted row ends with its kept keys.
  struct Case {
    const char* name;
    std::string text;
    const char* refused;                 // part of the reason; null: accepted
    std::vector<std::string> kept = {};  // keys, sorted
    std::size_t dropped = 0;
    const char* droppedReason = "";      // part of the first reason
  };
  // Placed before the bad entry in most of the dropped-entry rows, to show that a good neighbour
  // survives.
  const std::string good = "\"coin\": {\"int\": 120}";
  // Several numbers sit where a careless conversion would hide them. Version 18446744073709551617
  // is 2^64 + 1 and would wrap to the supported 1; 2147483648 and -2147483649 are each one step
  // outside the 32-bit range; 18446744073709551615 would wrap to -1. 1e300 fits a double but not a
  // float. The garbage row gives its length, 8, because a string built from the bare literal would
  // stop at the leading NUL and add nothing.
  const std::vector<Case> cases = {
      {"empty store", Document(""), nullptr},
      {"one of each type", Document(good + ", \"n\": {\"string\": \"x\"}, \"v\": {\"float\": 0.5}"), nullptr,
       {"coin", "n", "v"}},
      // The document: refused whole.
      {"NUL and garbage after the document", Document(good) + std::string("\0garbage", 8), "NUL byte"},
      {"NUL alone after the document", Document(good) + std::string(1, '\0'), "NUL byte"},
      {"NUL inside a string", Document("\"a\": {\"string\": \"x" + std::string(1, '\0') + "\"}"), "NUL byte"},
      {"garbage after the document", Document(good) + "x", "not valid JSON"},
      {"deep version", Cat("{\"format\": \"farmhaul-prefs\", \"version\": ", Nested(50000), ", \"prefs\": {}}"),
       "nested deeper than 8"},
      {"deep entry", Document("\"a\": {\"int\": " + Nested(50000) + "}"), "nested deeper than 8"},
      {"deep prefs", Cat("{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": ", Nested(9), "}"),
       "nested deeper than 8"},
      {"version a list", "{\"format\": \"farmhaul-prefs\", \"version\": [[1]], \"prefs\": {}}",
       "unsupported \"version\": a list of 1"},
      {"version huge", "{\"format\": \"farmhaul-prefs\", \"version\": 18446744073709551617, \"prefs\": {}}",
       "unsupported \"version\""},
      {"version negative", "{\"format\": \"farmhaul-prefs\", \"version\": -1, \"prefs\": {}}", "unsupported"},
      {"prefs a list", "{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": [1, 2]}",
       "\"prefs\" is not an object but a list of 2"},
      // One entry: dropped alone.
      {"int as a string", Document(good + ", \"bad\": {\"int\": \"5\"}"), nullptr, {"coin"}, 1,
       "entry \"bad\": int value is not an integer but a string"},
      {"int above range", Document(good + ", \"bad\": {\"int\": 2147483648}"), nullptr, {"coin"}, 1,
       "out of 32-bit range"},
      {"int below range", Document(good + ", \"bad\": {\"int\": -2147483649}"), nullptr, {"coin"}, 1,
       "out of 32-bit range"},
      {"int far above range", Document(good + ", \"bad\": {\"int\": 18446744073709551615}"), nullptr, {"coin"}, 1,
       "out of 32-bit range"},
      {"int with a fraction", Document(good + ", \"bad\": {\"int\": 1.5}"), nullptr, {"coin"}, 1,
       "not an integer but the number 1.5"},
      {"int null", Document(good + ", \"bad\": {\"int\": null}"), nullptr, {"coin"}, 1, "but null"},
      {"float out of range", Document(good + ", \"bad\": {\"float\": 1e300}"), nullptr, {"coin"}, 1,
       "float value out of range"},
      {"float bad word", Document(good + ", \"bad\": {\"float\": \"fast\"}"), nullptr, {"coin"}, 1,
       "float value is not a number"},
      {"string not a string", Document(good + ", \"bad\": {\"string\": [1]}"), nullptr, {"coin"}, 1,
       "string value is not a string but a list of 1"},
      {"entry not an object", Document(good + ", \"bad\": 5"), nullptr, {"coin"}, 1,
       "is not a one-member object but the number 5"},
      {"entry with two types", Document(good + ", \"bad\": {\"int\": 1, \"float\": 2}"), nullptr, {"coin"}, 1,
       "but an object of 2 members"},
      {"unknown type", Document(good + ", \"bad\": {\"bool\": true}"), nullptr, {"coin"}, 1,
       "has unknown type \"bool\""},
      {"long bad key is shortened", Document(good + ", \"" + std::string(5000, 'k') + "\": 5"), nullptr, {"coin"}, 1,
       "kkkk...\" is not"},
      {"every entry bad", Document("\"a\": 1, \"b\": 2"), nullptr, {}, 2, "entry \"a\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    Dropped dropped;
    const std::optional<PrefMap> decoded = Decode(c.text, &why, &dropped);
    if (c.refused) {
      EXPECT_FALSE(decoded);
      EXPECT_NE(why.find(c.refused), std::string::npos) << why;
      // Holds even for the rows with 50000 nested lists, so a reason cannot quote its input at
      // length.
      EXPECT_LT(why.size(), 300u);
      continue;
    }
    // A text whose entries are all bad is still accepted, with an empty map and a dropped count of
    // 2.
    ASSERT_TRUE(decoded) << why;
    std::vector<std::string> keys;
    for (const auto& [key, value] : *decoded) keys.push_back(key);
    EXPECT_EQ(keys, c.kept);
    EXPECT_EQ(dropped.count, c.dropped);
    if (c.dropped > 0) {
      // Must stop the test here, since the next line indexes the first reason.
      ASSERT_FALSE(dropped.reasons.empty());
      EXPECT_NE(dropped.reasons[0].find(c.droppedReason), std::string::npos) << dropped.reasons[0];
      for (const std::string& r : dropped.reasons) EXPECT_LT(r.size(), 200u) << r;
    }
  }
}

TEST(PrefFormatDecode, BadEntriesCountedFirstFewDescribed) {
  std::string entries = "\"keep\": {\"int\": 1}";
  // Each entry brings its own leading comma, which works because "keep" comes first.
  for (int i = 0; i < 500; ++i) entries += Cat(", \"bad", i, "\": {\"int\": \"x\"}");
  std::string why;
  Dropped dropped;
  const std::optional<PrefMap> decoded = Decode(Document(entries), &why, &dropped);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 1u);
  EXPECT_EQ(dropped.count, 500u);
  // The count covers all 500 bad entries while the descriptions stop at kListed, so a badly
  // damaged file cannot grow the report without limit.
  EXPECT_EQ(dropped.reasons.size(), Dropped::kListed);
}

TEST(PrefFormatDecode, NoReportBadEntriesStillLeftOut) {
  std::string why;
  // No Dropped is passed, so "b" has to be left out without a report. Its 1e3 equals 1000 but is
  // written with an exponent, and that does not pass as an int.
  const std::optional<PrefMap> decoded = Decode(Document("\"a\": {\"int\": 1}, \"b\": {\"int\": 1e3}"), &why);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 1u);
  EXPECT_EQ(decoded->count("a"), 1u);
}

}  // namespace
}  // namespace eng::pref_format
