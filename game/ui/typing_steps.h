#pragma once
// The steps a typewriter goes through for a text. Texts are counted in 16-bit
// units, as the game's texts were written for, so a character outside the basic
// multilingual plane (most emoji) takes two steps, each with its own sound and
// wait. Strings here are UTF-8, which cannot hold half a character: the first
// step of such a character adds nothing and the second adds all of it.
#include <string>
#include <string_view>
#include <vector>

namespace game {

// What each step appends, in order. A byte that is not valid UTF-8 is one step
// showing U+FFFD, so a damaged text still types and never breaks the widget's text.
std::vector<std::string> TypingSteps(std::string_view utf8);

// The number of 16-bit units of a UTF-8 text (what the steps count).
std::size_t Utf16Length(std::string_view utf8);

}  // namespace game
