/*
 * Reads the lead byte for the sequence length, then folds in six bits from each continuation byte:
 * E2 82 AC gives 2, 0x82, then 0x20AC. Failures advance by one byte only, so decoding resumes at
 * the very next byte and a valid character after a broken one survives.
 */
#include "app/gl/utf8.h"

namespace eng::gl {

// `pos` must be inside the text, as the lead byte is read unchecked.
uint32_t NextCodepoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  uint32_t cp = 0, min = 0;
  if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1Fu; min = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0Fu; min = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07u; min = 0x10000; }
  else { ++pos; return kReplacementCharacter; }  // stray continuation or invalid lead
  // Checked before the loop, so continuation reads stay in range.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;
    return kReplacementCharacter;  // truncated sequence
  }
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) { ++pos; return kReplacementCharacter; }
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacementCharacter;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(NextCodepoint(text, pos));
  return out;
}

}  // namespace eng::gl
