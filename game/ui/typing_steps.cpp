/*
 * Splits UTF-8 text into typewriter steps and counts them. Both public functions run the same
 * walk, ForEachStep, which decodes with SequenceAt, so the count always equals the number of
 * steps.
 */
#include "game/ui/typing_steps.h"

#include <cstdint>

namespace game {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Length of the well-formed UTF-8 sequence at `pos` (its code point in `cp`),
// or 0 when the bytes there are not one.
std::size_t SequenceAt(std::string_view s, std::size_t pos, uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  std::size_t len = 0;
  // Smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  uint32_t min = 0;
  if (b0 < 0x80u) {
    cp = b0;
    return 1;
  }
  if ((b0 & 0xE0u) == 0xC0u) {
    len = 2;
    cp = b0 & 0x1Fu;
    min = 0x80;
  } else if ((b0 & 0xF0u) == 0xE0u) {
    len = 3;
    cp = b0 & 0x0Fu;
    min = 0x800;
  } else if ((b0 & 0xF8u) == 0xF0u) {
    len = 4;
    cp = b0 & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(b)) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

template <class F>
void ForEachStep(std::string_view s, F&& step) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    uint32_t cp = 0;
    const std::size_t len = SequenceAt(s, pos, cp);
    if (len == 0) {
      step(kReplacement);
      // Skips one byte only, so a valid character right after a damaged one is still found.
      ++pos;
      continue;
    }
    if (cp > 0xFFFF) step(std::string_view());
    step(s.substr(pos, len));
    pos += len;
  }
}

}  // namespace

std::vector<std::string> TypingSteps(std::string_view utf8) {
  std::vector<std::string> steps;
  // Never too small: even a four-byte character makes only two steps.
  steps.reserve(utf8.size());
  ForEachStep(utf8, [&](std::string_view piece) { steps.emplace_back(piece); });
  return steps;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  ForEachStep(utf8, [&](std::string_view) { ++n; });
  return n;
}

}  // namespace game
