#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/GIKit/GIKitTypes.h"

// The objects the worker solves. They are made on the host's main thread, handed to the worker by
// an add command and from then on touched only on the worker thread.
namespace Enlighten
{
// Update counters: 0 skips the object, a positive count drops by one per solve, -1 solves always.
constexpr int32_t kUpdateAlways = -1;

class SolutionSpace;
struct InputWorkspace;

class BaseSystem : public Geo::IGeoReleasable
{
public:
    BaseSystem(Geo::GeoGuid guid, int32_t inputLightingPrecisionHint);
    ~BaseSystem() override;

    // Frees the system through the kit's allocator.
    void Release() override;

    Geo::GeoGuid GetGuid() const { return m_Guid; }
    void SetSystemEnvironmentId(const Geo::GeoGuid& environment) { m_EnvironmentId = environment; }
    Geo::GeoGuid GetEnvironmentId() const { return m_EnvironmentId; }
    // Takes new albedo buffers and marks the albedo changed.
    void SetAlbedoData(const SystemAlbedoData& data);
    bool IsAlbedoChanged() const { return m_AlbedoChanged; }

    int32_t GetUpdateCounter() const { return m_UpdateCounter; }
    void SetUpdateCounter(int32_t counter) { m_UpdateCounter = counter; }
    // Counts one solve; false when the counter says the system rests.
    bool ConsumeUpdate();

    // Null until an input lighting pass ran; three floats (RGB) per sample point. The worker that
    // lights the system sets it; any thread may ask whether it is there.
    const float* GetInputLightingBuffer() const { return m_InputLighting.load(std::memory_order_acquire); }
    float* GetInputLightingBuffer() { return m_InputLighting.load(std::memory_order_acquire); }
    uint32_t GetInputLightingBufferSize() const { return m_InputLightingBytes; }
    // False (logged) when the buffer cannot be allocated.
    bool PrepareInputLighting(uint32_t samplePointCount);
    // Whether an input lighting pass filled the buffer; readable from any thread.
    bool IsInputLightingValid() const { return m_InputLightingValid.load(); }
    void MarkInputLightingValid() { m_InputLightingValid.store(true); }

    int32_t GetInputLightingPrecisionHint() const { return m_PrecisionHint; }

    // Set before the system is added; both are borrowed.
    void SetInputWorkspace(const InputWorkspace* workspace) { m_Workspace = workspace; }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }
    void SetSolutionSpace(SolutionSpace* space) { m_SolutionSpace = space; }
    SolutionSpace* GetSolutionSpace() const { return m_SolutionSpace; }
    const SystemAlbedoData& GetAlbedoData() const { return m_Albedo; }
    // Main thread, from the update step: hands solved output to the textures.
    virtual void CommitOutputTextures();
    uint32_t GetSolveCount() const { return m_SolveCount; }
    void CountSolve() { ++m_SolveCount; }

private:
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentId;
    SystemAlbedoData m_Albedo;
    const InputWorkspace* m_Workspace = nullptr;
    SolutionSpace* m_SolutionSpace = nullptr;  // null until set
    std::atomic<float*> m_InputLighting { nullptr };  // kit block, RGB per sample point, m_InputLightingBytes long
    uint32_t m_InputLightingBytes = 0;
    int32_t m_UpdateCounter = kUpdateAlways;
    int32_t m_PrecisionHint;
    uint32_t m_SolveCount = 0;
    bool m_AlbedoChanged = false;
    std::atomic<bool> m_InputLightingValid { false };
};

// The plain CPU system the kit builds unless its update manager is told otherwise.
class CpuSystem : public BaseSystem
{
public:
    using BaseSystem::BaseSystem;
};

// Probes whose coefficients the kit writes at a host pointer.
class BaseProbeSet : public Geo::IGeoReleasable
{
public:
    BaseProbeSet(Geo::GeoGuid guid, int32_t probeCount, int32_t coefficientsPerProbe, float* output, uint32_t outputBytes);

    void Release() override;

    Geo::GeoGuid GetGuid() const { return m_Guid; }
    void SetProbeSetEnvironmentId(const Geo::GeoGuid& environment) { m_EnvironmentId = environment; }
    Geo::GeoGuid GetEnvironmentId() const { return m_EnvironmentId; }

    int32_t GetUpdateCounter() const { return m_UpdateCounter; }
    void SetUpdateCounter(int32_t counter) { m_UpdateCounter = counter; }
    bool ConsumeUpdate();

    int32_t GetProbeCount() const { return m_ProbeCount; }
    float* GetOutput() const { return m_Output; }
    uint32_t GetOutputBytes() const { return m_OutputBytes; }
    uint32_t GetSolveCount() const { return m_SolveCount; }
    void CountSolve() { ++m_SolveCount; }

private:
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentId;
    float* m_Output;  // the host's memory; written only in the main-thread commit
    uint32_t m_OutputBytes;
    int32_t m_ProbeCount;
    int32_t m_CoefficientsPerProbe;
    int32_t m_UpdateCounter = kUpdateAlways;
    uint32_t m_SolveCount = 0;
};
}

namespace Enlighten
{
struct RadSystemCore;
class IGpuTexture;

// Where a system's solve goes. The worker solves into staging; the main thread's commit
// (ResolvePendingTextureUpdates) encodes the staging into the output textures, so that an upload
// never sees a half-written solve.
class SolutionSpace
{
public:
    enum { kOutputKindCount = 2 };  // irradiance, directionality

    SolutionSpace(const RadSystemCore* core, IGpuTexture* const* outputTextures, int32_t irradianceFormat);

    const RadSystemCore* GetCore() const { return m_Core; }
    int32_t GetIrradianceFormat() const { return m_IrradianceFormat; }
    // The texture of a kind; null when the host gave none.
    IGpuTexture* GetOutputTexture(int32_t kind) const { return m_OutputTextures[kind]; }
    void SetOutputTexture(int32_t kind, IGpuTexture* texture) { m_OutputTextures[kind] = texture; }

    // Worker: takes a solve (RGB per texel, the normal per texel) and marks both kinds pending.
    void StageSolve(const float* irradiance, const float* normals, int32_t texelCount);
    bool HasPendingUpdate();
    // Main thread: writes every pending texture and notifies its updater; returns which kinds
    // were written through updated[kind].
    void ResolvePendingTextureUpdates(bool updated[kOutputKindCount]);

private:
    const RadSystemCore* m_Core;
    IGpuTexture* m_OutputTextures[kOutputKindCount];  // not owned
    int32_t m_IrradianceFormat;                       // 5 shared exponent, 6 RGBM
    std::mutex m_Mutex;                               // guards the staging and the flags
    std::vector<float> m_StagedIrradiance;            // RGB per texel
    std::vector<float> m_StagedNormals;               // XYZ per texel
    bool m_Pending[kOutputKindCount] = {};
};
}
