/*
 * Implements the float colour's arithmetic, comparisons and text, and registers it as a value
 * type. Conversion to Vector4 carries the tolerant comparison and the hash, while Equals compares
 * the channels itself. The two notions of equality therefore differ, and code must choose between
 * them knowingly.
 */
#include "managed/engine-api/color/Color.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/ValueTypes.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/FloatBits.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace VorelEngine
{
void Color::ctor(float red, float green, float blue, float alpha)
{
    r = red;
    g = green;
    b = blue;
    a = alpha;
}

void Color::ctor(float red, float green, float blue) { ctor(red, green, blue, 1.0f); }

// Results may leave the 0-1 range: 0.8 times 2 gives 1.6.
Color Color::op_Multiply(Color color, float factor)
{
    return { color.r * factor, color.g * factor, color.b * factor, color.a * factor };
}

Color Color::Lerp(Color from, Color to, float t)
{
    // Only the factor is limited, not the channels. From 0.2 to 0.6 at 0.25 gives 0.3, and a
    // factor of 3 counts as 1.
    t = Mathf::Clamp01(t);
    return { from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t };
}

// Channels map by position, r to x through a to w; FromVector4 relies on the same order.
Vector4 Color::ToVector4(Color color) { return { color.r, color.g, color.b, color.a }; }
Color Color::FromVector4(Vector4 vector) { return { vector.x, vector.y, vector.z, vector.w }; }

// Reds of 0.5 and 0.500005 are equal here, as the squared difference is about 2.5e-11, yet Equals
// tells them apart. Colours equal by this operator can thus have different hashes.
bool Color::op_Equality(Color a, Color b) { return Vector4::op_Equality(ToVector4(a), ToVector4(b)); }
int32_t Color::GetHashCode() const { return ToVector4(*this).GetHashCode(); }

bool Color::Equals(Color other) const
{
    return FloatEqualsExactly(r, other.r) && FloatEqualsExactly(g, other.g) && FloatEqualsExactly(b, other.b) && FloatEqualsExactly(a, other.a);
}

bool Color::EqualsObject(OrvaneObject* other) const
{
    return EqualsBoxed(*this, other);
}

OrvaneString* Color::ToString() const
{
    // Three decimals per channel, so an opaque half green reads RGBA(0.000, 0.500, 0.000, 1.000).
    return TextFormat::FormatValues("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}
}

ORVANE_CLASS(VorelEngine::Color, "VorelEngine", "Color", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(r, kOrvaneFieldPublic);
    ORVANE_FIELD(g, kOrvaneFieldPublic);
    ORVANE_FIELD(b, kOrvaneFieldPublic);
    ORVANE_FIELD(a, kOrvaneFieldPublic);
    ORVANE_METHOD("get_white", &VorelEngine::Color::get_white, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_black", &VorelEngine::Color::get_black, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_yellow", &VorelEngine::Color::get_yellow, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_clear", &VorelEngine::Color::get_clear, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Multiply", &VorelEngine::Color::op_Multiply, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Lerp", &VorelEngine::Color::Lerp, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &VorelEngine::Color::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &VorelEngine::Color::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    // Both conversions share the name op_Implicit and are told apart by their parameter and return
    // types.
    ORVANE_METHOD("op_Implicit", &VorelEngine::Color::ToVector4, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Implicit", &VorelEngine::Color::FromVector4, kOrvaneStatic, kOrvaneNotVirtual);
}
