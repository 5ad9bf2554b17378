#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"

#include <cstring>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"
#include "Runtime/Utilities/Crc32.h"

void IParticleSystemModulePropertyBindings::AppendRows(dynamic_array<BoundPropertyEntry>& list, const ModulePropertyRow* rows, size_t count)
{
    for (size_t row = 0; row < count; ++row)
        list.push_back({ ParticlePropertyKey(rows[row].name), this, rows[row].valueType, rows[row].index });
}

int32_t ParticlePropertyKey(const char* name)
{
    return static_cast<int32_t>(Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name))));
}

bool PropertyValueToBool(float value)
{
    return value < -0.001f || value > 0.001f;
}

void SetCurveScalarProperty(MinMaxCurve& curve, float value, float low, float high)
{
    curve.scalar = value;
    curve.SetOptimized(curve.BuildCurves());
    ClampCurveScalarsBounded(curve, low, high);
}

void SetCurveMinScalarProperty(MinMaxCurve& curve, float value, float low, float high)
{
    curve.minScalar = value;
    ClampCurveScalarsBounded(curve, low, high);
}
