#pragma once
// UTF-8 decoding for text drawing: malformed input never stops the text, each bad
// byte becomes one replacement character.
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng::gl {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `pos` and advances `pos` past it (by at least one byte).
uint32_t NextCodepoint(std::string_view text, std::size_t& pos);
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace eng::gl
