#pragma once
// The value types the preference store holds.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace eng {

using PrefValue = std::variant<int32_t, float, std::string>;
// Sorted, so the file lists keys in a stable order and diffs stay small.
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

}  // namespace eng
