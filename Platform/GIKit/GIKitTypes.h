#pragma once

#include <cstdint>

// The plain records the kit and its host exchange.
namespace Geo
{
// Ordered by the first half, then the second.
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    bool operator==(const GeoGuid& other) const { return A == other.A && B == other.B; }
    bool operator!=(const GeoGuid& other) const { return !(*this == other); }
    bool operator<(const GeoGuid& other) const { return A != other.A ? A < other.A : B < other.B; }
};

// Kit objects that the kit or its host frees through Release.
class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() = default;
};
}

namespace Enlighten
{
class MultithreadCpuWorker;

// The falloff curve shared by point and spot lights: entry i is the intensity at the
// normalised distance kLightFalloffDistances[i] (from 1 down to 0).
struct LightFalloffTable
{
    static constexpr int32_t kSampleCount = 16;
    float samples[kSampleCount];
};
extern const float kLightFalloffDistances[LightFalloffTable::kSampleCount];
// Entries 0 and 1 are 0, the rest fall off as 1 / (1 + 25 d^2) and entry 15 is 1.
void FillDefaultLightFalloffTable(LightFalloffTable& table);

enum LightKind : int32_t
{
    kLightSpot = 0,
    kLightPoint = 1,
    kLightDirectional = 2,
};

// Each light record starts with its LightKind. Directions are the way the light shines, unit
// length; colours are linear.
struct DirectionalLight
{
    int32_t type = kLightDirectional;
    uint8_t flag = 0;
    uint64_t reserved = 0;
    float direction[4] = {};  // w 0
    float colour[4] = {};
    int32_t reservedInt = -1;
};

struct PointLight
{
    int32_t type = kLightPoint;
    uint8_t flag = 0;
    uint64_t reserved = 0;
    float position[4] = { 0, 0, 0, 1 };
    float colour[4] = {};
    int32_t reservedInt = 0;
    float range = 0.0f;
    const float* falloffTable = nullptr;  // borrowed, LightFalloffTable::kSampleCount floats; null means linear falloff
};

struct Spotlight
{
    int32_t type = kLightSpot;
    uint8_t flag = 0;
    uint64_t reserved = 0;
    float position[4] = { 0, 0, 0, 1 };
    float direction[4] = {};  // w 0
    float colour[4] = {};
    int32_t reservedInt = 0;
    float range = 0.0f;
    float coneAngle = 0.0f;       // full angle, radians; points outside get nothing
    float innerConeAngle = 0.0f;  // full angle, radians, of the unattenuated core
    const float* falloffTable = nullptr;  // borrowed; null means linear falloff
};

// What a light command hands to the worker; the record is copied before the call returns.
struct LightCommandDescriptor
{
    Geo::GeoGuid guid;
    const void* record;
    int32_t firstInt;
    int32_t secondInt;
    uint8_t flagA;  // 1 for directional lights
    uint8_t flagB;
};

class IGpuTextureAllocator;
class IThreadGroup;

// Texture format codes of the kit's output textures.
enum TextureFormatCode : int32_t
{
    kTextureFormatRGBA8 = 3,    // RGBM (range 5) irradiance, or directionality
    kTextureFormatRGB9E5 = 11,  // shared-exponent irradiance
};

// The host's window onto one output texture's memory, which the kit writes texels into.
class IGpuTextureUpdater : public Geo::IGeoReleasable
{
public:
    virtual void* GetTexelData(int32_t level) = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual int32_t GetSlicePitch() const = 0;
    virtual int32_t GetLevelCount() const = 0;
    virtual void OnUpdateResolved() = 0;
    virtual void OnUpdateResolvedForLevel() = 0;
    virtual void OnUpdatePending() = 0;
    virtual void OnUpdatePendingForLevel() = 0;
    // The kit refuses a texture of another format.
    virtual bool IsFormat(int32_t formatCode) const = 0;
};

class IGpuTexture : public Geo::IGeoReleasable
{
public:
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};

struct UpdateManagerProperties
{
    IGpuTextureAllocator* m_GpuTextureAllocator = nullptr;
    int32_t m_IrradianceOutputFormat = 5;  // 5 shared-exponent RGB, 6 RGBM
    int32_t m_CubemapOutputFormat = 0;
    int32_t m_OutputFormatByteOrder = 1;
    int32_t m_SolveType = 0;  // 0 non-directional, 1 directional
    int32_t m_ProbeSetSettingA = 4;
    int32_t m_ProbeSetSettingB = 0;
    void* m_StatsProfile = nullptr;
    IThreadGroup* m_ThreadGroup = nullptr;  // owned by the worker once the manager is built
    void* m_Limiter = nullptr;
    void* m_ThreadCreationCommand = nullptr;
    uint64_t m_WorkerThreadAffinity = ~uint64_t(0);
    int32_t m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
    bool m_UseProbeSetLod = false;
};

struct UpdateManagerWorkerProperties
{
    int32_t m_UpdatePassesInFlight = 1;  // update passes that may wait on the worker at once
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_FieldFive = 0.0625f;
    float m_FieldSix = 1.0f;
    int32_t m_FieldSeven = 0;
    uint8_t m_Flags = 60;  // bit 6 forces the host's next send

    bool operator==(const UpdateManagerWorkerProperties& other) const = default;
};

// New albedo and emissive buffers for one system; the buffers are borrowed until the command ran.
struct SystemAlbedoData
{
    uint64_t reserved[2] = {0, 0};
    const void* albedo = nullptr;    // counted buffer, per material cluster 4 bytes (RGBA8); GIKitAlbedo.h
    const void* emissive = nullptr;  // counted buffer, per material cluster 4 floats
    const void* third = nullptr;
    uint8_t flag = 1;
};

struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid systemGuid;
    void** receiver;  // set to null, then to a kit block holding the copy when there is one
};

// Work for one pool thread during one parallel phase.
struct TaskProcessor
{
    MultithreadCpuWorker* worker;
    void* limiter;  // null: run until no task is left
    uint32_t threadIndex;
};

// The host's pool of threads for the kit's parallel phases. Start, Execute and Stop are called
// on the kit's worker thread only.
class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // Hands processors[i] to thread i and returns when every thread has finished with it.
    virtual void Execute(TaskProcessor* processors, const char* name) = 0;
};
}
