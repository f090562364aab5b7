#pragma once
// Parsing JSON that comes from outside the program (saves, level files,
// downloads). The text is checked before the parser sees it, so nothing that a
// damaged or hostile file holds can make us recurse, allocate without bound or
// print it back at length:
//  - a NUL byte anywhere is refused (the parser would take it for the end of the
//    text and accept whatever follows it);
//  - nesting deeper than the caller's limit is refused;
//  - texts longer than the caller's limit are refused;
//  - reasons are short and never quote more than a few bytes of the input.
// Callers read the result through references and Describe(): a value is never
// copied or dumped whole.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::json_input {

struct Limits {
  std::size_t maxBytes;
  int maxDepth;  // 1: a flat object or array; each enclosed object or array adds 1
};

// Deepest nesting of objects and arrays in `text`, counted outside strings, and
// the offset of the first bracket that reaches `stopAbove` (npos when none does).
struct DepthScan {
  int depth = 0;
  std::size_t tooDeepAt = std::string_view::npos;
};

inline DepthScan ScanDepth(std::string_view text, int stopAbove) {
  DepthScan scan;
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
      if (depth > scan.depth) scan.depth = depth;
      if (depth > stopAbove) {
        scan.tooDeepAt = i;
        return scan;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return scan;
}

// Up to `max` bytes of `s` as a JSON string literal (escaped, quoted), with "..."
// when cut. Safe to put in a log line whatever `s` holds.
inline std::string QuoteShort(std::string_view s, std::size_t max = 40) {
  const bool cut = s.size() > max;
  // A sequence split by the cut becomes U+FFFD.
  const std::string head(s.substr(0, max));
  std::string q = nlohmann::json(head).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (cut) q.insert(q.size() - 1, "...");
  return q;
}

// What a value is, for messages: its type and, for containers and strings, its
// size; numbers and booleans by value. Never recurses into the value.
inline std::string Describe(const nlohmann::json& v) {
  using nlohmann::json;
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "the number " + v.dump();
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list of " + std::to_string(v.size());
    case json::value_t::object: return "an object of " + std::to_string(v.size()) + " members";
    default: return "a value of another kind";
  }
}

// The parsed document, or nullopt and a short reason in `why`.
inline std::optional<nlohmann::json> Parse(std::string_view text, const Limits& limits, std::string* why) {
  if (text.size() > limits.maxBytes) {
    *why = "longer than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    *why = "a NUL byte at offset " + std::to_string(nul);
    return std::nullopt;
  }
  const DepthScan scan = ScanDepth(text, limits.maxDepth);
  if (scan.tooDeepAt != std::string_view::npos) {
    *why = "nested deeper than " + std::to_string(limits.maxDepth) + " levels (at offset " +
           std::to_string(scan.tooDeepAt) + ")";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // The parser's message ends with the token it last read, which can be most of
    // a long string: keep its account of where and why only.
    std::string message = e.what();
    if (const std::size_t last = message.find("; last read:"); last != std::string::npos) message.resize(last);
    if (message.size() > 200) message.resize(200);
    *why = "not valid JSON: " + message;
    return std::nullopt;
  }
}

}  // namespace eng::json_input
