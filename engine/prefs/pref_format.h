#pragma once
// Text form of the preference file (see pref_store.h for a sample). Decode is
// strict about the document: the whole text must be one complete document of the
// expected shape, so a truncated or half-written file is refused rather than half
// loaded. Within a whole document one entry that does not fit its type is dropped
// on its own and the others are kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_value.h"

namespace eng::pref_format {

inline constexpr std::string_view kFormatName = "farmhaul-prefs";
inline constexpr int kVersion = 1;

// What Decode accepts. The document is three levels deep (document, "prefs", one
// entry); anything nested deeper than kMaxDepth is refused as corrupt.
inline constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
inline constexpr int kMaxDepth = 8;

// Entries left out of a decoded document: how many, and why for the first few.
struct Dropped {
  static constexpr std::size_t kListed = 10;
  std::size_t count = 0;
  std::vector<std::string> reasons;  // at most kListed, in file order
};

// Every string in `values` (keys too) must be valid UTF-8.
std::string Encode(const PrefMap& values);
// nullopt and a short reason in `why` when the text is not a valid preference
// file. An entry that is not a one-member object of a known type, or whose value
// does not fit that type (a string under "int", an int beyond 32 bits, a float
// beyond the float range), is left out of the result and counted in `dropped`
// (when given). Reasons quote at most a few dozen bytes of the text.
std::optional<PrefMap> Decode(std::string_view text, std::string* why, Dropped* dropped = nullptr);

bool IsValidUtf8(std::string_view s);
// Each byte that does not belong to a well-formed sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view s);

}  // namespace eng::pref_format
