#pragma once
// Numbers and texts as scenario scripts write them. Every number is checked
// against the range its command accepts, and a refusal says why.
#include <optional>
#include <string>
#include <string_view>

namespace app {

// A whole number in decimal ("42", "-7", "+3") between min and max.
std::optional<long long> ParseWhole(std::string_view text, long long min, long long max, std::string* error);
// A decimal number ("2.5", "-1e-3", "+4") between min and max; no infinities,
// NaNs or hexadecimal forms.
std::optional<double> ParseDecimal(std::string_view text, double min, double max, std::string* error);
// True for text that is written like a whole number (digits after an optional sign),
// whatever its size.
bool LooksWhole(std::string_view text);

// The text with every byte outside printable ASCII (and above it, when not part
// of UTF-8) written as \xNN, so a report shows every byte and no control code.
std::string Printable(std::string_view text);

// Backslash escapes of `write`: \n \r \t \0 \\ \xNN. Null with `error` set on a
// bad escape.
std::optional<std::string> Unescape(std::string_view text, std::string* error);
// Pairs of hexadecimal digits, spaces between bytes allowed ("7b 22 0a").
std::optional<std::string> DecodeHex(std::string_view text, std::string* error);

}  // namespace app
