/*
 * Provides what the modules' property bindings share: turning names into keys, and reading and
 * writing curve, color and range values by index. Rows registered here carry a key and a small
 * index; later reads and writes use only the index. Writes to curves and ranges are clamped
 * straight after the value is stored.
 */
#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"

#include <cstring>

#include "Runtime/Math/Vector2f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"
#include "Runtime/Utilities/Crc32.h"

void IParticleSystemModulePropertyBindings::AppendRows(dynamic_array<BoundPropertyEntry>& list, const ModulePropertyRow* rows, size_t count)
{
    // Each entry keeps a pointer to this object, which must therefore outlive the list's use.
    for (size_t row = 0; row < count; ++row)
        list.push_back({ ParticlePropertyKey(rows[row].name), this, rows[row].valueType, rows[row].index });
}

int32_t ParticlePropertyKey(const char* name)
{
    // The hash covers the characters without the terminating null. The cast may give a negative
    // key.
    return static_cast<int32_t>(Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name))));
}

bool PropertyValueToBool(float value)
{
    // Values within 0.001 of zero count as false, and so does NaN.
    return value < -0.001f || value > 0.001f;
}

void SetCurveScalarProperty(MinMaxCurve& curve, float value, float low, float high)
{
    curve.scalar = value;
    // The curve is rebuilt after the scalar changes; the minScalar setter skips this step.
    curve.SetOptimized(curve.BuildCurves());
    ClampCurveScalarsBounded(curve, low, high);
}

void SetCurveMinScalarProperty(MinMaxCurve& curve, float value, float low, float high)
{
    curve.minScalar = value;
    ClampCurveScalarsBounded(curve, low, high);
}

float& GradientColorChannel(MinMaxGradient& gradient, int32_t channel)
{
    ColorRGBAf& color = channel < 4 ? gradient.minColor : gradient.maxColor;
    float* channels[] = { &color.r, &color.g, &color.b, &color.a };
    // Channels 0 to 3 are the minimum color and 4 to 7 the maximum: channel 6 masks to 2, the
    // maximum's blue.
    return *channels[channel & 3];
}

float GetAxisCurveScalar(MinMaxCurve* const curves[3], int32_t index)
{
    // Indices 1 to 6 hold two scalars per curve, so index 4 is the second curve's minScalar.
    const MinMaxCurve& curve = *curves[(index - 1) / 2];
    return (index - 1) % 2 == 0 ? curve.scalar : curve.minScalar;
}

void SetAxisCurveScalar(MinMaxCurve* const curves[3], int32_t index, float value)
{
    MinMaxCurve& curve = *curves[(index - 1) / 2];
    if ((index - 1) % 2 == 0)
        SetCurveScalarProperty(curve, value, -kUnboundedCurveValue, kUnboundedCurveValue);
    else
        SetCurveMinScalarProperty(curve, value, -kUnboundedCurveValue, kUnboundedCurveValue);
}

float AxisCurvesProperties::Get(int32_t index) const
{
    if (index == 0)
        return PropertyBoolToValue(enabled);
    if (index > 0 && index < 7)
        return GetAxisCurveScalar(curves, index);
    // Indices 7 and 8 exist only for modules that supply a range; without one they read as 0.
    if (range != nullptr && (index == 7 || index == 8))
        return index == 7 ? range->x : range->y;
    return 0.0f;
}

void AxisCurvesProperties::Set(int32_t index, float value) const
{
    if (index == 0)
        enabled = PropertyValueToBool(value);
    else if (index > 0 && index < 7)
        SetAxisCurveScalar(curves, index, value);
    else if (range != nullptr && (index == 7 || index == 8))
    {
        (index == 7 ? range->x : range->y) = value;
        // Runs after a write to either end, since the clamp works on the pair.
        ClampSpeedRange(*range);
    }
}
