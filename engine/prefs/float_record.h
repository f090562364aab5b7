#pragma once
// Colours and positions kept in the preference store as a string: the
// standard Base64 text (RFC 4648 alphabet with "+" and "/", "=" padding, no
// line breaks) of a byte record
//
//   offset 0   list kind, 0 = a list of 32-bit floats
//   offset 1   first float (red, or x), IEEE 754 single precision, little-endian
//   offset 5   second float (green, or y)
//   offset 9   third float (blue, or z)
//   offset 13  fourth float (alpha), colours only
//
// so a colour is 17 bytes (24 characters) and a position 13 bytes (20).
// Saved games carry these strings: the layout and the read checks below
// must not change.
//
// Reading checks, in this order:
//   1. absent key: the zero value, no log;
//   2. text that is not Base64, or a byte count whose count - 1 is not a
//      multiple of 4: error "Corrupt preference file for KEY";
//   3. kind byte not 0: error "KEY is not a Float array";
//   4. fewer floats than the value needs: the zero value, no log; extra
//      floats are ignored;
//   5. a needed float that is NaN or infinite: error "KEY holds a value
//      that is not a finite number" (such a colour cannot be drawn).
// Every failure reads the zero value: (0, 0, 0, 0) for a colour, (0, 0, 0)
// for a position.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class PrefStore;

namespace records {

std::string Base64Encode(std::span<const uint8_t> bytes);
// Strict: the RFC 4648 alphabet, length a multiple of 4, "=" only as the
// final one or two characters. Empty text decodes to no bytes.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out);

enum class ReadStatus { Ok, Absent, NotBase64, BadLength, WrongKind, TooShort, NotFinite };
const char* ToString(ReadStatus status);

// The record bytes of a float list (kind byte 0, then the floats, little-endian).
std::vector<uint8_t> FloatRecordBytes(std::span<const float> values);
std::string EncodeFloats(std::span<const float> values);

// Checks 2 to 5 on stored text, logging under `key`; `need` floats are
// copied to `out` on success.
ReadStatus DecodeFloats(std::string_view key, std::string_view text, std::size_t need, float* out);

// The stored text as a colour or a position; `status` (optional) says why
// a read gave the zero value.
Color ColorFromText(std::string_view key, std::string_view text, ReadStatus* status = nullptr);
Vec3 PositionFromText(std::string_view key, std::string_view text, ReadStatus* status = nullptr);

// Store reads and writes, check 1 included.
Color GetColor(const PrefStore& store, std::string_view key, ReadStatus* status = nullptr);
Vec3 GetPosition(const PrefStore& store, std::string_view key, ReadStatus* status = nullptr);
void SetColor(PrefStore& store, std::string_view key, const Color& color);
void SetPosition(PrefStore& store, std::string_view key, const Vec3& position);

}  // namespace records
}  // namespace eng
