#pragma once
// Invariant-culture text of numbers as the class library writes and reads it: the standard
// numeric formats (C, D, E, F, G, N, P, R, X with an optional precision), simple custom patterns
// ("0.00", "#,##0", "0.#%"), shortest round-trip text for floats, and number parsing.
// Texts are UTF-8; only the currency sign is not ASCII.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// `bits` holds the value in its low `byteSize` bytes; signed values are sign-extended from there.
// Null when the format is not valid for integers.
std::optional<std::string> OrvaneFormatInteger(uint64_t bits, int32_t byteSize, bool isSigned, std::string_view format);
// `isSingle` picks the float's shortest text and precision. Null when the format is not valid for floats.
std::optional<std::string> OrvaneFormatFloat(double value, bool isSingle, std::string_view format);

enum class OrvaneParseResult
{
    kOk,
    kFormat,        // not a number in the accepted style
    kOverflow,      // a well-formed integer outside the range
};

// Integer style: surrounding white space, one leading sign, decimal digits.
OrvaneParseResult OrvaneParseInteger(std::string_view text, int64_t minimum, uint64_t maximum, uint64_t& bits);
// Float style with thousands separators: white space, sign, digits, '.', exponent, "Infinity", "NaN".
// Out-of-range values give infinity or zero, as the class library answers them.
OrvaneParseResult OrvaneParseDouble(std::string_view text, double& value);
OrvaneParseResult OrvaneParseSingle(std::string_view text, float& value);
// "True" or "False" in any letter case, with white space and NUL units around them.
OrvaneParseResult OrvaneParseBoolean(std::string_view text, bool& value);
