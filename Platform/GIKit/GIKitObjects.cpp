#include "Platform/GIKit/GIKitObjects.h"

#include "Platform/GIKit/GeoAllocator.h"

namespace
{
bool ConsumeCounter(int32_t& counter)
{
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}
}

namespace Enlighten
{
BaseSystem::BaseSystem(Geo::GeoGuid guid, int32_t inputLightingPrecisionHint)
    : m_Guid(guid), m_PrecisionHint(inputLightingPrecisionHint)
{
}

BaseSystem::~BaseSystem()
{
    GeoFree(m_InputLighting, "InputLighting");
}

void BaseSystem::Release()
{
    GeoDelete(this, "BaseSystem");
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    m_Albedo = data;
    m_AlbedoChanged = true;
}

bool BaseSystem::ConsumeUpdate()
{
    return ConsumeCounter(m_UpdateCounter);
}

bool BaseSystem::PrepareInputLighting(uint32_t samplePointCount)
{
    const uint32_t bytes = samplePointCount * static_cast<uint32_t>(sizeof(float));
    if (m_InputLighting != nullptr && bytes == m_InputLightingBytes)
        return true;
    GeoFree(m_InputLighting, "InputLighting");
    m_InputLighting = nullptr;
    m_InputLightingBytes = 0;
    if (bytes == 0)
        return true;
    m_InputLighting = static_cast<float*>(GeoAlloc(bytes, 16, "InputLighting"));
    if (m_InputLighting == nullptr)
        return false;
    for (uint32_t i = 0; i < samplePointCount; ++i)
        m_InputLighting[i] = 0.0f;
    m_InputLightingBytes = bytes;
    return true;
}

BaseProbeSet::BaseProbeSet(Geo::GeoGuid guid, int32_t probeCount, int32_t coefficientsPerProbe, float* output, uint32_t outputBytes)
    : m_Guid(guid), m_Output(output), m_OutputBytes(outputBytes), m_ProbeCount(probeCount), m_CoefficientsPerProbe(coefficientsPerProbe)
{
}

void BaseProbeSet::Release()
{
    GeoDelete(this, "BaseProbeSet");
}

bool BaseProbeSet::ConsumeUpdate()
{
    return ConsumeCounter(m_UpdateCounter);
}
}
