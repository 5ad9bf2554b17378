/*
 * Moves the GI settings through one template for writing, reading and upgrading, and answers
 * whether real-time GI and real-time environment lighting are on. The environment query starts
 * from the GI query, so it can't be true when that one is false.
 */
#include "Runtime/Graphics/GISettings.h"

#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    if constexpr (TransferFunction::IsWriting())
    {
        // Works on a local copy, so saving leaves the live settings alone. With baked lightmaps
        // off, modes 0 and 1 give the same answer in IsRealtimeEnvironmentLightingEnabled.
        uint32_t mode = m_EnvironmentLightingMode == 1 && !m_EnableBakedLightmaps ? 0 : m_EnvironmentLightingMode;
        transfer.Transfer(mode, "m_EnvironmentLightingMode");
    }
    else
    {
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    }
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool dynamicEnvironment = false;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            // A stored false becomes mode 1; a stored true or an absent field becomes mode 0.
            // DidReadLastField refers to the transfer just before it, so keep the two adjacent.
            m_EnvironmentLightingMode = transfer.DidReadLastField() && !dynamicEnvironment ? 1 : 0;
        }
    }
}

// The template body lives here, so a transfer type used elsewhere needs its own instantiation or
// linking fails.
template void GISettings::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void GISettings::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void GISettings::Transfer<RemapPPtr>(RemapPPtr&);
template void GISettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void GISettings::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);

bool IsRealtimeGIEnabled(const GISettings& settings)
{
    // Stays false if the call writes no answer.
    bool supported = false;
    InvokeIsLightmapBakeTypeSupportedByRef(kLightBakeRealtime, &supported);
    return supported && settings.m_EnableRealtimeLightmaps;
}

bool IsRealtimeEnvironmentLightingEnabled(const GISettings& settings)
{
    return IsRealtimeGIEnabled(settings) && (settings.m_EnvironmentLightingMode == 0 || !settings.m_EnableBakedLightmaps);
}
