#pragma once
// Text form of the preference file (see pref_store.h for a sample). Decode is
// strict: the whole text must be one complete document of the expected shape, so a
// truncated or half-written file is refused rather than half loaded.
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_value.h"

namespace eng::pref_format {

inline constexpr std::string_view kFormatName = "farmhaul-prefs";
inline constexpr int kVersion = 1;

// Every string in `values` (keys too) must be valid UTF-8.
std::string Encode(const PrefMap& values);
// nullopt and a short reason in `why` when the text is not a valid preference file.
std::optional<PrefMap> Decode(std::string_view text, std::string* why);

bool IsValidUtf8(std::string_view s);
// Each byte that does not belong to a well-formed sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view s);

}  // namespace eng::pref_format
