/*
 * Holds a colour in four bytes and converts it to and from the float Color. Going to bytes limits
 * and truncates each channel, so a round trip from Color can lose precision; the registration
 * offers both directions as implicit conversions.
 */
#include "managed/engine-api/color/Color32.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
// Tested before any cast: a float outside a byte's range makes the cast undefined.
uint8_t ChannelToByte(float channel)
{
    // Written as a negated test so that NaN, for which every comparison is false, also ends up as
    // 0 along with negatives.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    // The cast cuts off the fraction instead of rounding: 0.5 gives 127.5 and so 127.
    return static_cast<uint8_t>(channel * 255.0f);
}
}

namespace VorelEngine
{
void Color32::ctor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    r = red;
    g = green;
    b = blue;
    a = alpha;
}

Color32 Color32::FromColor(Color color)
{
    return { ChannelToByte(color.r), ChannelToByte(color.g), ChannelToByte(color.b), ChannelToByte(color.a) };
}

Color Color32::ToColor(Color32 color)
{
    // The float divisor avoids integer division: 51 becomes 0.2, and 127 about 0.498.
    return { color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f };
}

bool Color32::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }

OrvaneString* Color32::ToString() const
{
    return TextFormat::FormatValues("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
}
}

ORVANE_CLASS(VorelEngine::Color32, "VorelEngine", "Color32", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(r, kOrvaneFieldPublic);
    ORVANE_FIELD(g, kOrvaneFieldPublic);
    ORVANE_FIELD(b, kOrvaneFieldPublic);
    ORVANE_FIELD(a, kOrvaneFieldPublic);
    ORVANE_METHOD("op_Implicit", &VorelEngine::Color32::FromColor, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Implicit", &VorelEngine::Color32::ToColor, kOrvaneStatic, kOrvaneNotVirtual);
}
