/*
 * Packs floats into a small byte record, turns it into Base64 text and stores that as an ordinary
 * string preference; reading runs the same path backwards. SetColor and SetPosition go through
 * EncodeFloats, while GetColor and GetPosition check for the key and leave the rest to
 * DecodeFloats. That function rejects bad text step by step and reports a ReadStatus, which the
 * callers turn into a zero value. Apart from the PrefStore passed in, no state is kept between
 * calls.
 */
#include "engine/prefs/float_record.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace eng::records {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kFloatList = 0;

// Inverse of kAlphabet: the two must agree on all 64 places. A result of -1 means the character is
// outside the alphabet; '=' gives that too, so Base64Decode handles padding before it calls this.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void CorruptLog(std::string_view key, std::string_view why = {}) {
  LogError(why.empty() ? Cat("Corrupt preference file for ", key) : Cat("Corrupt preference file for ", key, why));
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Each started group of three bytes takes four characters: 17 bytes give (17 + 2) / 3 * 4 = 24.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes become one 24-bit number that is cut into four 6-bit indexes, highest first. For
    // example 80 3F 00 gives 32, 3, 60, 0, which is "gD8A".
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // The one or two left-over bytes are shifted up as if zero bytes followed, and '=' fills the
  // missing places. A 13-byte position leaves one byte and ends in "==", a 17-byte colour leaves
  // two and ends in "=".
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// On failure `out` may already hold the groups decoded so far, so use it only when the result is
// true.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.size() % 4 != 0) return false;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int s[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      if (c == '=') {
        // Padding only closes the last group, and only its last one or two places.
        if (!last || k < 2) return false;
        s[k] = 0;
        ++pad;
        continue;
      }
      // Rejects a group such as "AB=C", where padding is followed by data again.
      if (pad > 0) return false;  // a character after padding
      s[k] = Sextet(c);
      if (s[k] < 0) return false;
    }
    const uint32_t v = (static_cast<uint32_t>(s[0]) << 18) | (static_cast<uint32_t>(s[1]) << 12) |
                       (static_cast<uint32_t>(s[2]) << 6) | static_cast<uint32_t>(s[3]);
    out.push_back(static_cast<uint8_t>(v >> 16));
    // Each '=' removes one byte from the end of the group: "==" leaves one byte, "=" leaves two.
    if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

const char* ToString(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok: return "ok";
    case ReadStatus::Absent: return "absent";
    case ReadStatus::NotBase64: return "not Base64";
    case ReadStatus::BadLength: return "bad length";
    case ReadStatus::WrongKind: return "wrong kind";
    case ReadStatus::TooShort: return "too short";
    case ReadStatus::NotFinite: return "not finite";
  }
  return "?";
}

std::vector<uint8_t> FloatRecordBytes(std::span<const float> values) {
  std::vector<uint8_t> bytes;
  bytes.reserve(1 + values.size() * 4);
  bytes.push_back(kFloatList);
  for (float f : values) {
    uint32_t bits = 0;
    // The bits are copied unchanged and then written lowest byte first by shifting, so the record
    // is the same whatever the byte order of the machine. 1.0f has the bits 0x3F800000 and is
    // stored as 00 00 80 3F.
    std::memcpy(&bits, &f, sizeof bits);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
  }
  return bytes;
}

std::string EncodeFloats(std::span<const float> values) { return Base64Encode(FloatRecordBytes(values)); }

// Values are gathered in a local array and copied out last, so `out` stays untouched on every
// failure. That array has room for four floats, which bounds `need`; the callers here pass 3 or 4.
ReadStatus DecodeFloats(std::string_view key, std::string_view text, std::size_t need, float* out) {
  std::vector<uint8_t> bytes;
  if (!Base64Decode(text, bytes)) {
    CorruptLog(key, " (not Base64 text)");
    return ReadStatus::NotBase64;
  }
  // No bytes at all fails this too: there is not even a kind byte.
  if (bytes.empty() || (bytes.size() - 1) % 4 != 0) {
    CorruptLog(key);
    return ReadStatus::BadLength;
  }
  if (bytes[0] != kFloatList) {
    LogError(Cat(key, " is not a ", "Float", " array"));
    return ReadStatus::WrongKind;
  }
  // A 17-byte record gives (17 - 1) / 4 = 4 floats, enough for a colour or a position; a 13-byte
  // one gives 3 and is too short for a colour.
  const std::size_t count = (bytes.size() - 1) / 4;
  if (count < need) return ReadStatus::TooShort;
  std::array<float, 4> values{};
  // Only the needed floats are tested, so a NaN in an extra one does not fail the read.
  for (std::size_t i = 0; i < need && i < values.size(); ++i) {
    const uint8_t* p = bytes.data() + 1 + i * 4;
    const uint32_t bits = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    std::memcpy(&values[i], &bits, sizeof bits);
    if (!std::isfinite(values[i])) {
      LogError(Cat(key, " holds a value that is not a finite number"));
      return ReadStatus::NotFinite;
    }
  }
  for (std::size_t i = 0; i < need && i < values.size(); ++i) out[i] = values[i];
  return ReadStatus::Ok;
}

// A zero colour can also be a stored value; only `status` tells it from a failed read.
Color ColorFromText(std::string_view key, std::string_view text, ReadStatus* status) {
  float v[4] = {0, 0, 0, 0};
  const ReadStatus s = DecodeFloats(key, text, 4, v);
  if (status) *status = s;
  return s == ReadStatus::Ok ? Color(v[0], v[1], v[2], v[3]) : Color(0, 0, 0, 0);
}

// Text stored by SetColor also reads as a position here: the first three floats become x, y and z
// and the fourth is ignored.
Vec3 PositionFromText(std::string_view key, std::string_view text, ReadStatus* status) {
  float v[3] = {0, 0, 0};
  const ReadStatus s = DecodeFloats(key, text, 3, v);
  if (status) *status = s;
  return s == ReadStatus::Ok ? Vec3(v[0], v[1], v[2]) : Vec3(0.f);
}

Color GetColor(const PrefStore& store, std::string_view key, ReadStatus* status) {
  if (!store.HasKey(key)) {
    if (status) *status = ReadStatus::Absent;
    return Color(0, 0, 0, 0);
  }
  // A key of another type reads as empty text, which fails the length check.
  return ColorFromText(key, store.GetString(key), status);
}

Vec3 GetPosition(const PrefStore& store, std::string_view key, ReadStatus* status) {
  if (!store.HasKey(key)) {
    if (status) *status = ReadStatus::Absent;
    return Vec3(0.f);
  }
  return PositionFromText(key, store.GetString(key), status);
}

// Components are stored as given, without a check. They need to be finite, because DecodeFloats
// refuses a record with a needed NaN or infinity and the whole colour then reads as zero.
void SetColor(PrefStore& store, std::string_view key, const Color& color) {
  const float v[4] = {color.r, color.g, color.b, color.a};
  store.SetString(key, EncodeFloats(v));
}

void SetPosition(PrefStore& store, std::string_view key, const Vec3& position) {
  const float v[3] = {position.x, position.y, position.z};
  store.SetString(key, EncodeFloats(v));
}

}  // namespace eng::records
