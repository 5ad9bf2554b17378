#include "Runtime/Camera/Lighting/LightProbes.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"

TypeRecord LightProbes::s_TypeRecord {};

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    const size_t probeCount = static_cast<size_t>(m_Data.GetProbeCount());
    const bool accepted = coefficients == nullptr || coefficients->size() == probeCount;
    if (!accepted)
        return;
    // Render jobs read the array through their lighting snapshots.
    WaitForPendingGfxJobs();
    m_RealtimeCoefficients = coefficients;
}

void RegisterLightProbesType()
{
    RegisterObjectClass<LightProbes>({ "LightProbes", "", "Core", 258, kConcreteClass });
}
