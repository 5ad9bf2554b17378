/*
 * Holds the worker's systems and probe sets, and carries solved output to host textures. A solve
 * is staged as a copy under a mutex and marked pending per texture; a later commit converts and
 * uploads it, so solving and uploading may run on different threads. Update counters decide
 * whether an object takes part in an update.
 */
#include "Platform/GIKit/GIKitObjects.h"

#include <cstring>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/GIKit/GIKitSolver.h"
#include "Platform/GIKit/GeoAllocator.h"

namespace
{
// Zero refuses, a positive counter is used up, and a negative one grants without end: 2 yields
// true, true, false, while -1 stays -1.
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
    GeoFree(m_InputLighting.load(), "InputLighting");
}

// The object is gone after this call, so the caller must drop its pointer.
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

// Keeps the buffer, contents included, while its size still fits; otherwise replaces it with a
// zeroed one of three floats per point, 1200 bytes for 100 points. Zero points leave no buffer and
// still succeed.
bool BaseSystem::PrepareInputLighting(uint32_t samplePointCount)
{
    const uint32_t bytes = samplePointCount * 3u * static_cast<uint32_t>(sizeof(float));
    float* current = m_InputLighting.load();
    if (current != nullptr && bytes == m_InputLightingBytes)
        return true;
    // The pointer and size are reset before allocating, so a failed allocation leaves a consistent
    // state without a buffer.
    m_InputLighting.store(nullptr);
    GeoFree(current, "InputLighting");
    m_InputLightingBytes = 0;
    if (bytes == 0)
        return true;
    float* made = static_cast<float*>(GeoAlloc(bytes, 16, "InputLighting"));
    if (made == nullptr)
        return false;
    std::memset(made, 0, bytes);
    m_InputLightingBytes = bytes;
    // Publishing after the clear lets a reader that acquires the pointer see zeros and not raw
    // memory.
    m_InputLighting.store(made, std::memory_order_release);
    return true;
}

void BaseSystem::CommitOutputTextures()
{
    if (m_SolutionSpace == nullptr || !m_SolutionSpace->HasPendingUpdate())
        return;
    bool updated[SolutionSpace::kOutputKindCount];
    m_SolutionSpace->ResolvePendingTextureUpdates(updated);
}

SolutionSpace::SolutionSpace(const RadSystemCore* core, IGpuTexture* const* outputTextures, int32_t irradianceFormat)
    : m_Core(core), m_IrradianceFormat(irradianceFormat)
{
    for (int32_t kind = 0; kind < kOutputKindCount; ++kind)
        m_OutputTextures[kind] = outputTextures != nullptr ? outputTextures[kind] : nullptr;
}

// Staging again before a resolve replaces the earlier solve, so the latest one is uploaded. Kinds
// without a texture never become pending.
void SolutionSpace::StageSolve(const float* irradiance, const float* normals, int32_t texelCount)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_StagedIrradiance.assign(irradiance, irradiance + texelCount * 3);
    m_StagedNormals.assign(normals, normals + texelCount * 3);
    for (int32_t kind = 0; kind < kOutputKindCount; ++kind)
        m_Pending[kind] = m_OutputTextures[kind] != nullptr;
}

bool SolutionSpace::HasPendingUpdate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending[0] || m_Pending[1];
}

void SolutionSpace::ResolvePendingTextureUpdates(bool updated[kOutputKindCount])
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Format 5 selects shared-exponent texels and other values RGBA8; normals use RGBA8 either
    // way.
    const int32_t irradianceCode = m_IrradianceFormat == 5 ? kTextureFormatRGB9E5 : kTextureFormatRGBA8;
    const int32_t codes[kOutputKindCount] = { irradianceCode, kTextureFormatRGBA8 };
    const std::vector<float>* sources[kOutputKindCount] = { &m_StagedIrradiance, &m_StagedNormals };
    for (int32_t kind = 0; kind < kOutputKindCount; ++kind)
    {
        updated[kind] = false;
        if (!m_Pending[kind])
            continue;
        // Cleared before the format check, so a mismatched texture is logged once per staged solve
        // and not on each commit.
        m_Pending[kind] = false;
        IGpuTextureUpdater* updater = m_OutputTextures[kind]->GetTextureUpdater();
        if (updater == nullptr || !updater->IsFormat(codes[kind]))
        {
            GeoLog(Geo::kGeoLogError, "Output texture of kind %d is not of format %d", kind, codes[kind]);
            continue;
        }
        // Irradiance passes its format code, while -1 marks the normals.
        WriteTexels(*sources[kind], GetTexelSamplePoints(*m_Core), kind == 0 ? codes[kind] : -1, m_Core->m_MetaData.outputWidth,
                    m_Core->m_MetaData.outputHeight,
                    static_cast<uint8_t*>(updater->GetTexelData(0)), updater->GetRowPitch());
        updater->OnUpdateResolved();
        updated[kind] = true;
    }
}

// The output address is stored as given and nothing is allocated here.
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
