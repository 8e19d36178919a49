// Small text helpers shared by every subsystem. Texts are UTF-8 throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelin {

// ASCII case-insensitive equality, as element names and code values are compared.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

std::string ToUpperAscii(std::string_view text);

// Removes leading and trailing spaces and control characters (code <= 32).
std::string_view Trim(std::string_view text);
bool IsBlank(std::string_view text);

// The first `maxCodePoints` characters of a UTF-8 text; never splits a sequence.
std::string TruncateCodePoints(std::string_view text, std::size_t maxCodePoints);
std::size_t CountCodePoints(std::string_view text);
bool IsValidUtf8(std::string_view text);

// A decimal integer (optional sign, surrounding blanks allowed); `fallback` when the
// text is not a number or does not fit.
int64_t ParseInteger(std::string_view text, int64_t fallback = 0);
bool TryParseInteger(std::string_view text, int64_t& value);

// The 16-bit rule: a decimal integer, 0 when not a number or outside 0..65535.
uint16_t ParseWord(std::string_view text);
// A 32-bit integer, 0 when not a number or out of range.
int32_t ParseInt32(std::string_view text);

}  // namespace tavelin
