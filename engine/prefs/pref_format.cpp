/*
 * Turns a PrefMap into JSON text and back, so that each value returns with the same type and, for
 * floats, the same bits. Encode writes every entry as a one-member object whose member name is the
 * type, and DecodeEntry uses that name to choose how to read the value. Decode checks the document
 * frame first and gives up on any fault there, then reads entries one by one and skips those that
 * do not fit. FloatText and DoubleToFloat depend on each other: the writer tests its text with the
 * same conversion the reader applies.
 */
#include "engine/prefs/pref_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/json_input.h"
#include "engine/core/log.h"

namespace eng::pref_format {
namespace {

using nlohmann::json;

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  // Going through unsigned char keeps bytes from 0x80 up positive for the range tests. The caller
  // must pass an `i` inside the string.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    // Covers stray continuation bytes (80 to BF), C0 and C1, which could only start overlong
    // forms, and F5 upwards, beyond the last code point.
    return 0;
  }
  // Must come before the reads below: a string cut off after E2 82 needs a third byte that is not
  // there.
  if (i + len > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return len;
}

// Doubles in a hand-edited file may fall just past FLT_MAX and still round to it;
// anything further is out of range rather than silently infinite.
bool DoubleToFloat(double d, float* out) {
  // A NaN would fail both size comparisons below and reach the plain conversion, so it is turned
  // away here.
  if (!std::isfinite(d)) return false;
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr double kOverflow = 0x1.ffffffp127;  // FLT_MAX plus half an ulp
  if (std::fabs(d) > kMax) {
    // A value exactly on the halfway point would round to infinity, hence >= and not >. FLT_MAX
    // itself needs the band below it: its shortest text, 3.4028235e+38, is slightly above FLT_MAX
    // as a double and has to come back as FLT_MAX.
    if (std::fabs(d) >= kOverflow) return false;
    *out = static_cast<float>(std::copysign(kMax, d));
    return true;
  }
  *out = static_cast<float>(d);
  return true;
}

// Always writes eight digits, leading zeros included, because ParseFloatWord accepts exactly ten
// characters. Positive infinity becomes "0x7f800000".
std::string HexBits(float f) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  std::string out = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(bits >> shift) & 0xF];
  return out;
}

// JSON text of a float that reads back as the identical float. Prefers the
// shortest form ("0.1", not "0.10000000149011612") so the file stays readable.
std::string FloatText(float f) {
  // JSON has no number for infinity or NaN, so the bits go out as a quoted string; this also keeps
  // the sign and payload of a NaN.
  if (!std::isfinite(f)) return json(HexBits(f)).dump();
  char buf[64];
  auto shortest = std::to_chars(buf, buf + sizeof buf, f);
  double back = 0;
  // Read back as a double, not a float, because that is how DecodeEntry gets its numbers.
  std::from_chars(buf, shortest.ptr, back);
  float check = 0;
  std::string text;
  // Comparing bits rather than values tells -0 from 0.
  if (DoubleToFloat(back, &check) && std::bit_cast<uint32_t>(check) == std::bit_cast<uint32_t>(f)) {
    text.assign(buf, shortest.ptr);
  } else {
    // Decimal -> double -> float rounded twice the wrong way; the exact double
    // always converts back unchanged.
    auto exact = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
    text.assign(buf, exact.ptr);
  }
  // "-0" or "3" would parse as an integer and lose the sign of zero / the type.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

bool ParseFloatWord(const std::string& word, float* out) {
  if (word == "inf") { *out = std::numeric_limits<float>::infinity(); return true; }
  if (word == "-inf") { *out = -std::numeric_limits<float>::infinity(); return true; }
  if (word == "nan") { *out = std::numeric_limits<float>::quiet_NaN(); return true; }
  if (word.size() != 10 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  uint32_t bits = 0;
  auto [end, ec] = std::from_chars(word.data() + 2, word.data() + word.size(), bits, 16);
  // The end test rejects words with a bad digit in the middle, such as "0x12g45678", where parsing
  // stops early without an error.
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  *out = std::bit_cast<float>(bits);
  return true;
}

// Quoted, escaped and shortened key for error messages.
std::string Quote(std::string_view key) { return json_input::QuoteShort(key, 60); }

// Fills `out` and returns true, or puts the reason in `why` and returns false, leaving `out`
// alone. A new value type needs a branch both here and in Encode.
bool DecodeEntry(const std::string& key, const json& entry, PrefValue* out, std::string* why) {
  // The size test also guarantees that begin() below points at a member.
  if (!entry.is_object() || entry.size() != 1) {
    *why = Cat("entry ", Quote(key), " is not a one-member object but ", json_input::Describe(entry));
    return false;
  }
  const auto member = entry.begin();
  const std::string& type = member.key();
  const json& value = member.value();
  if (type == "int") {
    if (!value.is_number_integer()) {
      *why = Cat("entry ", Quote(key), ": int value is not an integer but ", json_input::Describe(value));
      return false;
    }
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Unsigned numbers are compared as unsigned, since a huge one would turn negative as int64_t:
    // 18446744073709551615 would become -1 and seem to fit.
    const bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                                 : value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
    if (!fits) {
      *why = Cat("entry ", Quote(key), ": int value out of 32-bit range");
      return false;
    }
    *out = static_cast<int32_t>(value.get<int64_t>());
    return true;
  }
  if (type == "float") {
    float f = 0;
    // Integers count as numbers here, so a hand-written 3 under "float" is accepted as 3.0.
    if (value.is_number()) {
      if (!DoubleToFloat(value.get<double>(), &f)) {
        *why = Cat("entry ", Quote(key), ": float value out of range");
        return false;
      }
    } else if (!value.is_string() || !ParseFloatWord(value.get_ref<const std::string&>(), &f)) {
      *why = Cat("entry ", Quote(key), ": float value is not a number, \"inf\", \"-inf\", \"nan\" or 0x bits");
      return false;
    }
    *out = f;
    return true;
  }
  if (type == "string") {
    if (!value.is_string()) {
      *why = Cat("entry ", Quote(key), ": string value is not a string but ", json_input::Describe(value));
      return false;
    }
    *out = value.get_ref<const std::string&>();
    return true;
  }
  *why = Cat("entry ", Quote(key), " has unknown type ", Quote(type));
  return false;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = SequenceLength(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The result is always valid UTF-8, and valid input comes back unchanged. PrefStore cleans keys
// with this both when storing and when looking up, so the two must give the same text.
std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = SequenceLength(s, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by a single byte, so a cut-off E2 82 yields two replacement characters and a good
      // sequence right after a bad byte is still found.
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string Encode(const PrefMap& values) {
  std::string out = Cat("{\n  \"format\": ", json(kFormatName).dump(), ",\n  \"version\": ", kVersion,
                        ",\n  \"prefs\": {");
  bool first = true;
  for (const auto& [key, value] : values) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    // dump() escapes the key and throws on invalid UTF-8; PrefStore::Save catches that and reports
    // a failed save.
    out += json(key).dump();
    out += ": {";
    if (const auto* i = std::get_if<int32_t>(&value)) {
      out += Cat("\"int\": ", *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      out += "\"float\": " + FloatText(*f);
    } else {
      out += "\"string\": " + json(std::get<std::string>(value)).dump();
    }
    out += "}";
  }
  // An empty map closes on the same line as "prefs": {}, without the line break that follows a
  // last entry.
  out += values.empty() ? "}\n}\n" : "\n  }\n}\n";
  return out;
}

// `why` must not be null, as the failure paths write to it unchecked. `dropped` is added to and
// not reset, so pass a fresh one.
std::optional<PrefMap> Decode(std::string_view text, std::string* why, Dropped* dropped) {
  // Whole text or nothing: trailing bytes (a NUL included) or a missing closing
  // brace both fail, which is what catches a truncated write.
  std::optional<json> parsed = json_input::Parse(text, {kMaxBytes, kMaxDepth}, why);
  if (!parsed) return std::nullopt;
  const json& doc = *parsed;
  // Three members plus the three names present means there are no others. It also makes the find()
  // calls below sure to hit.
  if (!doc.is_object() || doc.size() != 3 || !doc.contains("format") || !doc.contains("version") ||
      !doc.contains("prefs")) {
    *why = "expected an object with exactly \"format\", \"version\" and \"prefs\"";
    return std::nullopt;
  }
  const json& format = *doc.find("format");
  if (!format.is_string() || format.get_ref<const std::string&>() != kFormatName) {
    *why = "\"format\" is not \"farmhaul-prefs\"";
    return std::nullopt;
  }
  const json& version = *doc.find("version");
  // Each number is compared in its own signedness without narrowing, so a huge version cannot wrap
  // round to 1. A fraction form such as 1.0 is not an integer and is refused.
  const bool knownVersion = version.is_number_unsigned()  ? version.get<uint64_t>() == kVersion
                            : version.is_number_integer() ? version.get<int64_t>() == kVersion
                                                          : false;
  if (!knownVersion) {
    *why = Cat("unsupported \"version\": ", json_input::Describe(version));
    return std::nullopt;
  }
  const json& prefs = *doc.find("prefs");
  if (!prefs.is_object()) {
    *why = Cat("\"prefs\" is not an object but ", json_input::Describe(prefs));
    return std::nullopt;
  }
  PrefMap values;
  for (auto it = prefs.begin(); it != prefs.end(); ++it) {
    PrefValue value;
    std::string reason;
    if (!DecodeEntry(it.key(), it.value(), &value, &reason)) {
      if (dropped) {
        ++dropped->count;
        // The count goes on after the list is full: 12 bad entries give a count of 12 and 10
        // reasons, and PrefStore::Load logs the other 2 as a number.
        if (dropped->reasons.size() < Dropped::kListed) dropped->reasons.push_back(std::move(reason));
      }
      continue;
    }
    values.emplace(it.key(), std::move(value));
  }
  // Still a success when every entry was dropped: the map is then empty, and only `dropped` shows
  // the loss.
  return values;
}

}  // namespace eng::pref_format
