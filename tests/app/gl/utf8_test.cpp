/*
 * Feeds DecodeUtf8 byte strings from a table and compares the code points it returns with the
 * expected list. The table runs from well-formed text of one to four bytes a character to
 * malformed input, which must yield replacement characters rather than stop the decoding.
 */
#include "app/gl/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace eng::gl {
namespace {

struct Utf8Case {
  const char* name;
  std::string text;
  std::vector<uint32_t> expected;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, Decodes) { EXPECT_EQ(DecodeUtf8(GetParam().text), GetParam().expected); }

constexpr uint32_t R = kReplacementCharacter;

// In "caf\xC3\xA9" the last two bytes give (3 << 6) | 0x29 = 0xE9. "a\x80" "b" is split because a
// hex escape would swallow the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8Test,
    ::testing::Values(Utf8Case{"Ascii", "Go!", {'G', 'o', '!'}},
                      Utf8Case{"Latin1", "caf\xC3\xA9 \xC3\x9F", {'c', 'a', 'f', 0xE9, ' ', 0xDF}},
                      Utf8Case{"ThreeBytes", "\xE2\x98\x85\xE2\x82\xAC", {0x2605, 0x20AC}},
                      Utf8Case{"FourBytes", "\xF0\x9F\x9A\x9C", {0x1F69C}},
                      Utf8Case{"Empty", "", {}},
                      // Each bad byte becomes one replacement and decoding carries on.
                      Utf8Case{"StrayContinuation", "a\x80" "b", {'a', R, 'b'}},
                      Utf8Case{"TruncatedAtEnd", "a\xE2\x98", {'a', R, R}},
                      Utf8Case{"BrokenSequence", "\xE2(b", {R, '(', 'b'}},
                      Utf8Case{"Overlong", "\xC0\xAF", {R, R}},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", {R, R, R}},
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", {R, R, R, R}},
                      Utf8Case{"InvalidLead", "\xFF" "x", {R, 'x'}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng::gl
