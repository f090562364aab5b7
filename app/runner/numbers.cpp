/*
 * Turns words of a script into range-checked numbers or raw bytes, and turns raw bytes into text
 * fit for a report. The parsers return an empty optional with `error` set when they refuse, and
 * leave `error` alone on success; the pointer must not be null. Numbers go through from_chars,
 * which ignores the locale, after a check of the characters that decides between "not a number"
 * and "out of range". Input quoted in a message passes through Printable first, so a control byte
 * in a script cannot reach the report raw.
 */
#include "app/runner/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/core/log.h"

namespace app {
namespace {

std::string Quoted(std::string_view text) { return "'" + Printable(text) + "'"; }

std::string Range(double min, double max) { return eng::Cat("(", min, " to ", max, ")"); }

// Returns 0 to 15, or -1 for another character, which callers detect with a test for below zero.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// False for an empty text and for a lone sign. Length does not matter: a 30-digit text is true
// here, which lets ParseWhole call it out of range instead of not a number.
bool LooksWhole(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<long long> ParseWhole(std::string_view text, long long min, long long max, std::string* error) {
  if (!LooksWhole(text)) {
    *error = Quoted(text) + " is not a whole number";
    return std::nullopt;
  }
  std::string_view digits = text;
  // from_chars reads a minus sign but not a plus. LooksWhole has made sure that there is a first
  // character.
  if (digits.front() == '+') digits.remove_prefix(1);
  long long v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Two ways to be out of range: too large for long long, where from_chars stores no value, or
  // converted but outside min to max. The second test therefore needs a successful conversion.
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && (v < min || v > max))) {
    *error = eng::Cat(Quoted(text), " is out of range (", min, " to ", max, ")");
    return std::nullopt;
  }
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    *error = Quoted(text) + " is not a whole number";
    return std::nullopt;
  }
  return v;
}

std::optional<double> ParseDecimal(std::string_view text, double min, double max, std::string* error) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // from_chars would take "inf", "nan" and (with hex format) "0x..": only digits,
  // a point, a sign and an exponent are numbers here.
  const bool plain = !t.empty() && t.find_first_not_of("0123456789.eE+-") == std::string_view::npos &&
                     t.find_first_of("0123456789") != std::string_view::npos;
  // Text that is not plain, such as "." with no digit, skips from_chars and carries an
  // invalid_argument result into the checks below.
  double v = 0;
  const auto [end, ec] =
      plain ? std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general)
            : std::from_chars_result{t.data(), std::errc::invalid_argument};
  // A range error counts only when the whole text was read: "1e999" is out of range, while
  // "1e999-" goes on to be called not a number.
  if (ec == std::errc::result_out_of_range && end == t.data() + t.size()) {
    *error = Quoted(text) + " is out of range " + Range(min, max);
    return std::nullopt;
  }
  // The end must be reached: "1.2.3" converts as 1.2 and stops at the second point, so it is
  // refused.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) {
    *error = Quoted(text) + " is not a number";
    return std::nullopt;
  }
  // Both bounds are allowed values.
  if (v < min || v > max) {
    *error = Quoted(text) + " is out of range " + Range(min, max);
    return std::nullopt;
  }
  return v;
}

// Bytes 0x20 to 0x7e stay as they are. That includes the backslash, so a written \x0a and a real
// line feed look the same in the result.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // Keep well-formed UTF-8 sequences (names and texts of the game may hold them).
    std::size_t len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    // Needs a lead byte and enough bytes left. For 0xc3 0xa9, len is 2 and the second byte masks
    // to 0x80, so both are kept. When a sequence is cut short, the lead byte is escaped alone and
    // the scan resumes at the next byte.
    bool ok = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    if (ok) {
      out.append(text.substr(i, len));
      // The loop's own ++i steps over the last byte of the sequence.
      i += len - 1;
      continue;
    }
    // Room for the backslash, the x, two digits and the terminator. `c` is unsigned, so %02x
    // cannot print more than two digits.
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
  }
  return out;
}

// Scans once from left to right; output of one escape is not read again as the start of another.
std::optional<std::string> Unescape(std::string_view text, std::string* error) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 >= text.size()) {
      *error = "a '\\' ends the text (write \\\\ for a backslash)";
      return std::nullopt;
    }
    const char e = text[++i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      // Puts a real NUL into the result, so callers must use the string's length and not treat it
      // as a C string.
      case '0': out.push_back('\0'); break;
      case '\\': out.push_back('\\'); break;
      case 'x': {
        // Each position is checked before it is read; a text that ends in \x4 leaves `lo` at -1
        // and is refused.
        const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          *error = "\\x needs two hexadecimal digits";
          return std::nullopt;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        *error = eng::Cat("unknown escape '\\", Printable(std::string_view(&e, 1)), "' (\\n \\r \\t \\0 \\\\ \\xNN)");
        return std::nullopt;
    }
  }
  return out;
}

// `pending` holds the first digit of a byte, or -1 between bytes. For "7b", 7 waits and b
// completes it: 7 * 16 + 11 = 123. Blanks may stand between bytes but not within one, so "7b22"
// passes and "7 b" does not. Empty text gives an empty result, not an error.
std::optional<std::string> DecodeHex(std::string_view text, std::string* error) {
  std::string out;
  int pending = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (pending >= 0) {
        *error = "hexadecimal bytes come in pairs of digits";
        return std::nullopt;
      }
      continue;
    }
    const int d = HexDigit(c);
    if (d < 0) {
      *error = eng::Cat("'", Printable(std::string_view(&c, 1)), "' is not a hexadecimal digit");
      return std::nullopt;
    }
    if (pending < 0) {
      pending = d;
    } else {
      out.push_back(static_cast<char>(pending * 16 + d));
      pending = -1;
    }
  }
  // An odd number of digits leaves the last one without a partner.
  if (pending >= 0) {
    *error = "hexadecimal bytes come in pairs of digits";
    return std::nullopt;
  }
  return out;
}

}  // namespace app
