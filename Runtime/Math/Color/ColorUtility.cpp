/*
 * Makes colours from a temperature or from text. A temperature is clamped, scaled to thousands of
 * kelvin and put through one rational fit per channel. Text starting with '#' is checked digit by
 * digit, widened if short and decoded to bytes; other text is looked up in the name table.
 */
#include "Runtime/Math/Color/ColorUtility.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// In thousands of kelvin, like x in ColorTemperatureToRGB.
constexpr float kTemperatureFitSplit = 6.57f;

struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};

// In the order they are tried.
constexpr NamedColor kNamedColors[] = {
    {"red", 255, 0, 0},
    {"cyan", 0, 255, 255},
    {"blue", 0, 0, 255},
    {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230},
    {"purple", 128, 0, 128},
    {"yellow", 255, 255, 0},
    {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},
    {"white", 255, 255, 255},
    {"silver", 192, 192, 192},
    {"grey", 128, 128, 128},
    {"black", 0, 0, 0},
    {"orange", 255, 165, 0},
    {"brown", 165, 42, 42},
    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},
    {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},
    {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},
    {"magenta", 255, 0, 255},
};

bool IsHexDigit(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') || (character >= 'A' && character <= 'F');
}

bool ParseColorName(const core::string& text, PackedColorRGBA* out)
{
    for (const NamedColor& named : kNamedColors)
    {
        // The length test also rejects text that carries a null character after a matching name,
        // where the C-string comparison would stop.
        if (text.size() == strlen(named.name) && StrICmp(text.c_str(), named.name) == 0)
        {
            *out = PackedColorRGBA(named.r, named.g, named.b, 255);
            return true;
        }
    }
    return false;
}
}

ColorRGBAf ColorTemperatureToRGB(float kelvin)
{
    const float x = kelvin < 1000.0f ? 1.0f : (kelvin < 40000.0f ? kelvin : 40000.0f) / 1000.0f;
    const float x2 = x * x;
    ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f);
    // Red stays at its initial 1 on the cold side.
    if (x < kTemperatureFitSplit)
    {
        color.g = (111.543f * x2 + 414.271f * x - 399.809f) / (84.7356f * x2 + 164.143f * x + 2779.24f);
    }
    else
    {
        color.r = (0.216422f * x + 1.35651f + 0.000633715f * x2) / (0.918711f * x - 3.24223f);
        color.g = (734.616f * x + 1370.38f + 0.689955f * x2) / (1699.87f * x - 4625.69f);
    }
    // At exactly 6.57 red and green already use the hot fit while blue still uses the cold one;
    // beyond it blue keeps its initial 1.
    if (!(x > kTemperatureFitSplit))
        color.b = (348.963f - 523.53f * x + 183.62f * x2) / (2848.82f - 214.52f * x + 78.8614f * x2);
    // The fits overshoot: red is about 1.004 at 6570 kelvin, and blue is negative at 1500.
    color.r = Clamp01(color.r);
    color.g = Clamp01(color.g);
    color.b = Clamp01(color.b);
    return color;
}

bool ParseHtmlColor(const core::string& text, PackedColorRGBA* out)
{
    if (out == nullptr)
        return false;
    *out = PackedColorRGBA(255, 255, 255, 255);
    if (text.size() == 0 || text.c_str()[0] != '#')
        return ParseColorName(text, out);

    const size_t length = text.size();
    if (length > 9)
        return false;
    const char* digits = text.c_str() + 1;
    const size_t digitCount = length - 1;
    // A lone '#' passes this loop with no digits and is turned away by the count test below.
    for (size_t index = 0; index < digitCount; ++index)
        if (!IsHexDigit(digits[index]))
            return false;

    char expanded[8];
    if (digitCount == 3 || digitCount == 4)
    {
        // Doubles each digit, so "F80" becomes "FF8800". The buffer has no terminator; HexToBytes
        // is told how many bytes to produce.
        for (size_t index = 0; index < digitCount; ++index)
            expanded[2 * index] = expanded[2 * index + 1] = digits[index];
        digits = expanded;
    }
    else if (digitCount != 6 && digitCount != 8)
    {
        return false;
    }

    uint8_t channels[4] = {255, 255, 255, 255};
    // With three channels the fourth byte keeps its 255, which makes the colour opaque.
    const size_t channelCount = digitCount == 3 || digitCount == 6 ? 3 : 4;
    HexToBytes(digits, channelCount, channels);
    *out = PackedColorRGBA(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
