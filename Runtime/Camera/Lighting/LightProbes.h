#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3f.h"

// One cell of the probe tessellation: four probe corners (a negative fourth corner marks an
// open outer cell on the hull), the cells across each face and the barycentric matrix
// (twelve floats, column by column).
struct Tetrahedron
{
    int32_t indices[4] = {-1, -1, -1, -1};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    float matrix[12] = {};
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra { kMemDynamicArray };
    dynamic_array<Vector3f> m_HullRays { kMemDynamicArray };   // per hull probe
};

// Positions and tessellation of a baked probe cloud; the probe index is the position's index.
struct LightProbeData
{
    // A count of 0 means the scene has no light probes.
    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Positions.size()); }
    int32_t GetTetrahedraCount() const { return static_cast<int32_t>(m_Tetrahedralization.m_Tetrahedra.size()); }

    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<Vector3f> m_Positions { kMemGI };
};

// Baked shadow-mask occlusion of one probe: per slot the baked light (-1 unused), its
// occlusion (1 unoccluded) and the shadow-mask channel it feeds (-1 none).
struct LightProbeOcclusion
{
    int32_t m_ProbeOcclusionLightIndex[4] = {-1, -1, -1, -1};
    float m_Occlusion[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int8_t m_OcclusionMaskChannel[4] = {-1, -1, -1, -1};
};

// Baked lighting sampled at points in the scene: the probe cloud, one lighting sample and one
// occlusion record per probe, and the real-time lighting the GI integration lends it.
class LightProbes : public NamedObject
{
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
public:
    explicit LightProbes(MemLabelId label) : NamedObject(label) {}

    // Attaches real-time coefficients (one per probe); any other array is refused. Null always
    // detaches, so an owner going away never leaves the probes reading freed memory. Pending
    // graphics jobs finish first, as they may read the array it replaces.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients { kMemDynamicArray };
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion { kMemDynamicArray };

private:
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;   // not owned
};

void RegisterLightProbesType();
