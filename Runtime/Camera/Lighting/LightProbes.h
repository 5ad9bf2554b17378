#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/Lighting/ProbeBlendCoordinates.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/Utilities/Hash128.h"

struct RenderSettingsSnapshot;

// One cell of the probe tessellation: four probe corners (a negative fourth corner marks an
// open outer cell on the hull: -1 cubic, any other negative value quadratic), the cells across
// each face and the barycentric matrix (twelve floats e(row, column), column by column).
struct Tetrahedron
{
    int32_t indices[4] = {-1, -1, -1, -1};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    float matrix[12] = {};

    float GetMatrix(int row, int column) const { return matrix[column * 3 + row]; }
    bool IsOuterCell() const { return indices[3] < 0; }

    // 80 bytes: the eight indices, then the matrix row by row as a "Matrix3x4f".
    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The largest indices a run of cells uses, each taken unsigned so that a negative index counts
// as larger than any: what the load checks compare with the probe, ray and cell counts.
struct CellIndexBounds
{
    uint64_t corner = 0;       // all four corners of inner cells, the hull corners of outer ones
    uint64_t hullCorner = 0;   // the hull corners of outer cells
    uint64_t neighbor = 0;
    bool anyCell = false;
    bool anyOuterCell = false;

    void Add(const Tetrahedron* cells, size_t count);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra { kMemDynamicArray };
    dynamic_array<Vector3f> m_HullRays { kMemDynamicArray };   // per hull probe
    // Gathered by the plain stream read while each run of cells is still in the cache, so the
    // load checks need not walk the cells again; not stored.
    CellIndexBounds m_ReadBounds;

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One probe set baked into the asset: its probes are [m_Offset, m_Offset + m_Size).
struct ProbeSetIndex
{
    Hash128 m_Hash {};
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Hash, "m_Hash");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

// A probe set left out of the tessellation, by hash.
struct ProbeSetHashAndIndex
{
    static constexpr uint64_t kStoredSize = 20;
    Hash128 first {};
    int32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Probe sets by hash, ordered by the hash's first then second 64-bit half.
struct ProbeSetIndexMap
{
    struct Entry
    {
        Hash128 key;
        ProbeSetIndex value;
    };
    // The first probe of the set with this hash, or -1.
    int32_t FindOffset(const Hash128& hash) const;

    dynamic_array<Entry> entries { kMemGI };
};

// Positions and tessellation of a baked probe cloud; the probe index is the position's index.
struct LightProbeData
{
    // A count of 0 means the scene has no light probes.
    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Positions.size()); }
    int32_t GetTetrahedraCount() const { return static_cast<int32_t>(m_Tetrahedralization.m_Tetrahedra.size()); }

    // Walks from cell (an index outside the tetrahedra starts at 0) towards position, leaving in
    // cell the cell it ends on and in weights that cell's blend weights (one of them negative when
    // the walk oscillated or ran out of steps). False, with cell and weights unusable, when a
    // corner, hull-ray or neighbour index lies outside the arrays.
    bool SearchTetrahedron(const Vector3f& position, int32_t& cell, float weights[4]) const;

    // Fills lookup with the probe sets, sorted by hash.
    void BuildProbeSetLookup(ProbeSetIndexMap& lookup) const;

    static const char* GetTypeString() { return "LightProbeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets { kMemGI };
    dynamic_array<Vector3f> m_Positions { kMemGI };
    dynamic_array<ProbeSetHashAndIndex> m_NonTetrahedralizedProbeSetIndexMap { kMemGI };   // in stored order
    // Set by the first look-up that met an index outside the arrays, so it is reported once.
    mutable std::atomic<bool> m_ReportedBadIndex { false };
};

// Baked shadow-mask occlusion of one probe: per slot the baked light (-1 unused), its
// occlusion (1 unoccluded) and the shadow-mask channel it feeds (-1 none).
struct LightProbeOcclusion
{
    int32_t m_ProbeOcclusionLightIndex[4] = {-1, -1, -1, -1};
    float m_Occlusion[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int8_t m_OcclusionMaskChannel[4] = {-1, -1, -1, -1};

    // Three counted arrays of capacity 4; a stored count above 4 keeps the first four.
    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Which coefficients a probe contributes; any other value gives zero lighting.
enum ProbeSource : int32_t
{
    kProbeSourceBaked = 2,
    kProbeSourceRealtime = 3,
    kProbeSourceBakedAndRealtime = 4,   // real-time scaled by the snapshot's realtimeProbeWeight
};

// Baked lighting sampled at points in the scene: the probe cloud, one lighting sample and one
// occlusion record per probe, and the real-time lighting the GI integration lends it.
class LightProbes : public NamedObject
{
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
public:
    explicit LightProbes(MemLabelId label) : NamedObject(label) {}

    // Every transfer, writing included, tells the light-probe listeners that probe data changed.
    // Loaded data that breaks the look-ups' index rules is reported and its tessellation dropped,
    // so the probes light nothing rather than send a look-up outside an array.
    DECLARE_OBJECT_SERIALIZE()

    // Attaches real-time coefficients (one per probe); any other array is refused. Null always
    // detaches, so an owner going away never leaves the probes reading freed memory. Pending
    // graphics jobs finish first, as they may read the array it replaces; the light-probe
    // listeners hear of an accepted change.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients { kMemDynamicArray };
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion { kMemDynamicArray };

private:
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;   // not owned
};

void RegisterLightProbesType();

// The light probes of the active scene's lightmap settings; null without settings or asset.
LightProbes* GetActiveLightProbes();

// Why data breaks the rules the probe look-ups rely on (corners and hull rays within the probes,
// neighbours within the cells, mask channels -1 to 3, one coefficient and occlusion record per
// probe), or null when it keeps them.
const char* FindLightProbeDataFault(const LightProbeData& data, size_t bakedCoefficientCount, const dynamic_array<LightProbeOcclusion>& occlusion);
// The same with the cells' index bounds already gathered.
const char* FindLightProbeDataFault(const LightProbeData& data, size_t bakedCoefficientCount, const dynamic_array<LightProbeOcclusion>& occlusion,
    const CellIndexBounds& cellBounds);

// The probe look-ups below read only the snapshot's probe arrays and run on any thread.

// Finds the cell around position, starting the walk at startCell (the caller's previous cell).
// False, with cell -1, when the snapshot has no tessellation or the tessellation holds an index
// outside its arrays (reported once per probe set); the coordinates then give zero lighting
// and no occlusion.
bool FindProbeBlendCoordinates(const RenderSettingsSnapshot& snapshot, const Vector3f& position, int32_t startCell, ProbeBlendCoordinates& coordinates);

// The weights of the hull triangle corners (first three of cell) moved out along their rays to
// pass through position; (0, 0, 0, -1) when position lies on the hull's inner side.
void CalculateOuterCellWeights(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& position, const Tetrahedron& cell, float weights[4]);

// Weights of a, b and c (summing to 1) of point p in the triangle's plane.
Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);

// The blended lighting of the coordinates; zero for a cell outside the tessellation.
void InterpolateProbeSH(const RenderSettingsSnapshot& snapshot, const ProbeBlendCoordinates& coordinates, int32_t source, SphericalHarmonicsL2& out);
// One probe's lighting; a probe beyond a coefficient array contributes nothing from it.
void GetProbeSH(const RenderSettingsSnapshot& snapshot, int32_t probe, int32_t source, SphericalHarmonicsL2& out);
// The blended shadow-mask occlusion per channel; 1 for channels no probe feeds, and (1, 1, 1, 1)
// without occlusion data or for coordinates naming no probe.
Vector4f InterpolateProbeOcclusion(const RenderSettingsSnapshot& snapshot, const ProbeBlendCoordinates& coordinates);

// Coordinates that name one probe, used unblended.
void SetCustomProbeIndex(int32_t probe, ProbeBlendCoordinates& coordinates);
