/*
 * Loads and stores a baked cloud of light probes and answers look-ups of the lighting and
 * shadow-mask occlusion at a point in it. A read brings in the cells, positions, coefficients and
 * occlusion records, then checks their indices against one another and drops the cells when a rule
 * is broken. A look-up has two stages: FindProbeBlendCoordinates walks from cell to cell towards
 * the point and records a cell with its weights, then InterpolateProbeSH or
 * InterpolateProbeOcclusion turns these into probe indices and blends their data. The coordinates
 * hold a bare cell index, so both stages must use a snapshot of the same tessellation. Look-ups
 * read the snapshot's pointers rather than the asset, which is why replacing the real-time array
 * first waits for graphics jobs.
 */
#include "Runtime/Camera/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"

TypeRecord LightProbes::s_TypeRecord {};

namespace
{
// Probe-set order: the first 64-bit half, then the second, both unsigned.
bool HashBefore(const Hash128& a, const Hash128& b)
{
    // Sorting and searching the probe sets must both use this order, or the binary search in
    // FindOffset misses entries.
    if (a.hashData.u64[0] != b.hashData.u64[0])
        return a.hashData.u64[0] < b.hashData.u64[0];
    return a.hashData.u64[1] < b.hashData.u64[1];
}

// The twelve matrix floats of a cell, stored row by row though kept column by column.
struct StoredCellMatrix
{
    float* values;

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = { { "e00", "e01", "e02", "e03" }, { "e10", "e11", "e12", "e13" }, { "e20", "e21", "e22", "e23" } };
        // The names run along a row while memory runs down a column: e01 is values[3] and e10 is
        // values[1].
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(values[column * 3 + row], kNames[row][column]);
    }
};

// Records whose stored bytes are their memory bytes come in as one block on the plain stream
// read (the probe arrays of a large asset run to tens of megabytes); every other transfer goes
// element by element.
template<class TransferFunction, class T>
void TransferPlainRecords(TransferFunction& transfer, dynamic_array<T>& values, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        int32_t count = 0;
        // A count that cannot be read leaves the array empty, so no records of an earlier load
        // survive.
        if (!transfer.ReadArrayCount(count, sizeof(T)))
        {
            values.clear();
            return;
        }
        // The new elements hold no meaningful values until ReadDirect overwrites them all, which
        // saves filling a large array twice.
        values.resize_uninitialized(static_cast<size_t>(count));
        if (count > 0)
            transfer.ReadDirect(values.data(), values.size() * sizeof(T));
    }
    else
    {
        transfer.Transfer(values, name);
    }
}

// The cells, whose matrices are stored row by row: on the plain stream read, read a run at a
// time, turned in place and their index bounds gathered while the run is still in the
// processor's cache. Every read leaves the bounds of what it read.
template<class TransferFunction>
void TransferCells(TransferFunction& transfer, dynamic_array<Tetrahedron>& cells, CellIndexBounds& bounds)
{
    // The block read copies stored bytes straight over the cells, so eight 4-byte indices and
    // twelve 4-byte floats must fill the struct without padding. A new member needs a different
    // read path.
    static_assert(sizeof(Tetrahedron) == 80, "a cell is stored as its 80 bytes");
    // Starting from empty bounds keeps maxima of an earlier read out of the checks, and covers the
    // early return below, which leaves no cells.
    if constexpr (TransferFunction::IsReading())
        bounds = CellIndexBounds {};
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        int32_t count = 0;
        if (!transfer.ReadArrayCount(count, sizeof(Tetrahedron)))
        {
            cells.clear();
            return;
        }
        cells.resize_uninitialized(static_cast<size_t>(count));
        const size_t kCellsPerRun = 512;
        for (size_t first = 0; first < cells.size(); first += kCellsPerRun)
        {
            // The last run takes what is left: 1300 cells are read as 512, 512 and 276.
            const size_t runCount = std::min(kCellsPerRun, cells.size() - first);
            transfer.ReadDirect(cells.data() + first, runCount * sizeof(Tetrahedron));
            for (size_t i = first; i < first + runCount; ++i)
            {
                float* matrix = cells[i].matrix;
                float rows[12];
                // The row-by-row values need a copy, since turning the matrix in place would
                // overwrite floats before they were read. Stored float 1 (e01) goes to matrix[3],
                // and stored float 4 (e10) to matrix[1].
                std::copy(matrix, matrix + 12, rows);
                for (int row = 0; row < 3; ++row)
                    for (int column = 0; column < 4; ++column)
                        matrix[column * 3 + row] = rows[row * 4 + column];
            }
            bounds.Add(cells.data() + first, runCount);
        }
    }
    else
    {
        // Here each matrix is turned by StoredCellMatrix through Tetrahedron::Transfer, so both
        // paths must end with the same column-by-column layout.
        transfer.Transfer(cells, "m_Tetrahedra");
        if constexpr (TransferFunction::IsReading())
            bounds.Add(cells.data(), cells.size());
    }
}

// A position-like vector whose "data" elements carry the math-type meta flag, aligned after.
template<class TransferFunction>
void TransferVectorArray(TransferFunction& transfer, dynamic_array<Vector3f>& values, const char* name)
{
    // Building the type tree needs the description of one element and no data, so a single default
    // vector stands for the array's contents.
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "vector", &values, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        Vector3f element {};
        transfer.Transfer(element, "data", kStoredVectorMetaFlags);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
    {
        TransferPlainRecords(transfer, values, name);
    }
    transfer.Align();
}
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndexNames[4] = { "indices[0]", "indices[1]", "indices[2]", "indices[3]" };
    static const char* const kNeighborNames[4] = { "neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]" };
    // This order of indices, neighbours and matrix is also the byte order that the block read in
    // TransferCells relies on; change them together.
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(indices[k], kIndexNames[k]);
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(neighbors[k], kNeighborNames[k]);
    // The wrapper holds a pointer to this cell's own floats, so a read through it lands directly
    // in the cell.
    StoredCellMatrix stored { matrix };
    transfer.Transfer(stored, "matrix");
}

template<class TransferFunction>
void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    // The bounds gathered here stay in m_ReadBounds until LightProbes::Transfer checks them, once
    // the probe and ray counts are known too.
    TransferCells(transfer, m_Tetrahedra, m_ReadBounds);
    transfer.Align();
    TransferVectorArray(transfer, m_HullRays, "m_HullRays");
}

template<class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Align();
    TransferVectorArray(transfer, m_Positions, "m_Positions");
    TransferMap(transfer, m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}

template<class TransferFunction>
void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    TransferStaticValues(transfer, m_ProbeOcclusionLightIndex, 4, "m_ProbeOcclusionLightIndex");
    TransferStaticValues(transfer, m_Occlusion, 4, "m_Occlusion");
    TransferStaticValues(transfer, m_OcclusionMaskChannel, 4, "m_OcclusionMaskChannel");
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Data, "m_Data");
    TransferPlainRecords(transfer, m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Align();
    transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // The check has to follow all the transfers above, because it compares the sizes of arrays
        // that arrive separately.
        if (const char* fault = FindLightProbeDataFault(m_Data, m_BakedCoefficients.size(), m_BakedLightOcclusion, m_Data.m_Tetrahedralization.m_ReadBounds))
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Light probes '%s' are damaged (%s); they light nothing", GetName(), fault);
            // Without cells FindProbeBlendCoordinates stops before any walk. Positions and
            // coefficients stay, so the probe count is unchanged.
            m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
        }
        // Newly read data gets its own chance to report a bad index, even if the data it replaced
        // had already done so.
        m_Data.m_ReportedBadIndex = false;
    }
    GetGlobalCallbacks().lightsAndProbesChanged.Invoke();
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

void CellIndexBounds::Add(const Tetrahedron* cells, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Tetrahedron& cell = cells[i];
        // The cast to 32 bits comes before the widening, so -1 becomes 4294967295 and fails the
        // later comparison with a count.
        const uint64_t hull = std::max({ uint64_t(uint32_t(cell.indices[0])), uint64_t(uint32_t(cell.indices[1])), uint64_t(uint32_t(cell.indices[2])) });
        const bool outer = cell.IsOuterCell();
        // The fourth index of an outer cell is a negative marker, not a probe. Counting it would
        // make every tessellation with a hull look damaged.
        corner = std::max(corner, outer ? hull : std::max(hull, uint64_t(uint32_t(cell.indices[3]))));
        // Kept apart from the general maximum because hull rays exist for hull probes, while inner
        // cells may use probes beyond that array.
        hullCorner = outer ? std::max(hullCorner, hull) : hullCorner;
        anyOuterCell = anyOuterCell || outer;
        neighbor = std::max({ neighbor, uint64_t(uint32_t(cell.neighbors[0])), uint64_t(uint32_t(cell.neighbors[1])), uint64_t(uint32_t(cell.neighbors[2])),
            uint64_t(uint32_t(cell.neighbors[3])) });
    }
    // Maxima of 0 could mean either no cells or cells that use index 0; this flag tells the two
    // apart.
    anyCell = anyCell || count != 0;
}

const char* FindLightProbeDataFault(const LightProbeData& data, size_t bakedCoefficientCount, const dynamic_array<LightProbeOcclusion>& occlusion)
{
    const dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    CellIndexBounds bounds;
    // Walks every cell to gather the bounds, for callers that did not get them from a read.
    bounds.Add(cells.data(), cells.size());
    return FindLightProbeDataFault(data, bakedCoefficientCount, occlusion, bounds);
}

const char* FindLightProbeDataFault(const LightProbeData& data, size_t bakedCoefficientCount, const dynamic_array<LightProbeOcclusion>& occlusion,
    const CellIndexBounds& cellBounds)
{
    const size_t probeCount = data.m_Positions.size();
    if (bakedCoefficientCount != probeCount)
        return "a coefficient array not of the probe count";
    if (occlusion.size() != probeCount)
        return "an occlusion array not of the probe count";
    for (const LightProbeOcclusion& record : occlusion)
    {
        // The channel later indexes arrays of four, with -1 meaning that the slot feeds none.
        for (int8_t channel : record.m_OcclusionMaskChannel)
        {
            if (channel < -1 || channel > 3)
                return "a shadow-mask channel other than -1 to 3";
        }
    }
    // Empty bounds hold zeros, and 0 >= 0 would report a fault in an asset with neither probes nor
    // cells.
    if (!cellBounds.anyCell)
        return nullptr;
    // The maxima are indices, so equality already fails: with 10 probes, corner 9 passes and
    // corner 10 does not.
    if (cellBounds.corner >= probeCount)
        return "a corner outside the probes";
    // Rays are looked up by probe index, so the hull probes must come first among the positions
    // for a shorter ray array to cover them.
    if (cellBounds.anyOuterCell && cellBounds.hullCorner >= data.m_Tetrahedralization.m_HullRays.size())
        return "an outer-cell probe without a hull ray";
    // A cell must have four real neighbours, outer cells included: a neighbour of -1 counts as
    // 4294967295 and fails here.
    if (cellBounds.neighbor >= data.m_Tetrahedralization.m_Tetrahedra.size())
        return "a neighbour outside the cells";
    return nullptr;
}

void LightProbeData::BuildProbeSetLookup(ProbeSetIndexMap& lookup) const
{
    lookup.entries.clear();
    lookup.entries.reserve(m_ProbeSets.size());
    for (const ProbeSetIndex& set : m_ProbeSets)
        lookup.entries.push_back(ProbeSetIndexMap::Entry { set.m_Hash, set });
    // A stable sort keeps sets with equal hashes in stored order, so FindOffset, which takes the
    // first match, returns the one stored earliest.
    std::stable_sort(lookup.entries.begin(), lookup.entries.end(), [](const ProbeSetIndexMap::Entry& a, const ProbeSetIndexMap::Entry& b) {
        return HashBefore(a.key, b.key);
    });
}

int32_t ProbeSetIndexMap::FindOffset(const Hash128& hash) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), hash, [](const Entry& entry, const Hash128& key) { return HashBefore(entry.key, key); });
    // The binary search gives the first entry not before the hash, which may be a different set or
    // the end, so the key is compared again.
    return found != entries.end() && found->key == hash ? found->value.m_Offset : -1;
}

LightProbes* GetActiveLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    const size_t probeCount = static_cast<size_t>(m_Data.GetProbeCount());
    // Null passes whatever the probe count, while an array needs exactly one entry per probe. A
    // refused array leaves the current one attached.
    const bool accepted = coefficients == nullptr || coefficients->size() == probeCount;
    if (!accepted)
        return;
    // Render jobs read the array through their lighting snapshots.
    WaitForPendingGfxJobs();
    // The pointer is borrowed: the caller must keep the array alive until it attaches another or
    // detaches with null.
    m_RealtimeCoefficients = coefficients;
    GetGlobalCallbacks().lightsAndProbesChanged.Invoke();
}

void RegisterLightProbesType()
{
    RegisterObjectClass<LightProbes>({ "LightProbes", "", "Core", 258, kConcreteClass });
}

namespace
{
const double kProbeTwoPi = 6.2831854820251465;    // 2 pi and 4 pi as floats, widened
const double kProbeFourPi = 12.566370964050293;

bool ProbeIndexIn(int32_t index, uint32_t count)
{
    // One unsigned comparison covers both ends of the range, as -1 turns into 4294967295 and is
    // never below the count.
    return static_cast<uint32_t>(index) < count;
}

// The real root of t^3 + a t^2 + b t + c closest above zero, else the largest.
double SolveOuterCellCubic(double a, double b, double c)
{
    // Substituting t = x - a/3 removes the squared term and leaves x^3 + 3px + 2q = 0; each result
    // below subtracts the shift again.
    const double shift = a / 3.0;
    const double p = b / 3.0 - shift * shift;
    const double q = shift * shift * shift - shift * b / 2.0 + c / 2.0;
    const double discriminant = p * p * p + q * q;
    // A positive discriminant means a single real root, found as the sum of two cube roots
    // (Cardano). For t^3 - 1, p is 0 and q is -0.5, so root is 0.5, s and e are 1, and the result
    // is 1.
    if (discriminant > 0.0)
    {
        const double root = std::sqrt(discriminant);
        const double s = root - q;
        // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken
        // out first.
        const double e = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
        // With p = 0 and s = 0 the second cube root stands alone instead of -p / e.
        if (e == 0.0)
            return std::cbrt(-q - root) - shift;
        return e - shift - p / e;
    }
    // The discriminant is at most zero here, so p cannot be positive and the square root is real.
    // If r is 0, q is 0 as well.
    const double r = std::sqrt(-p * p * p);
    if (r == 0.0)
        return -shift;   // a triple root
    // Rounding can push the ratio slightly past 1 or -1, where acos would give NaN.
    const double theta = std::acos(std::clamp(-q / r, -1.0, 1.0));
    const double cubeRoot = std::pow(r, 1.0 / 3.0);
    const double m = cubeRoot - p / cubeRoot;
    // Three real roots come from angles a third of a turn apart. For t^3 - 6t^2 + 11t - 6, the
    // shift is -2, p is -1/3 and q is 0, giving about 3, 1 and 2; the loop below then picks 1.
    const double roots[3] = { m * std::cos(theta / 3.0) - shift, m * std::cos((theta + kProbeTwoPi) / 3.0) - shift,
        m * std::cos((theta + kProbeFourPi) / 3.0) - shift };
    double smallestAboveZero = HUGE_VAL;
    double largest = -HUGE_VAL;
    for (double t : roots)
    {
        if (t >= 0.0 && t < smallestAboveZero)
            smallestAboveZero = t;
        largest = std::max(largest, t);
    }
    return smallestAboveZero != HUGE_VAL ? smallestAboveZero : largest;
}

float SolveOuterCellQuadratic(float a, float b, float c)
{
    // With almost no squared term the equation is linear, and dividing by a would blow up. If b is
    // negligible too, 0 leaves the triangle where it is.
    if (std::fabs(a) < 0.00001f)
        return std::fabs(b) > 0.00001f ? -c / b : 0.0f;
    const float discriminant = b * b - 4.0f * a * c;
    // With no real root the triangle also stays unmoved.
    if (discriminant < 0.0f)
        return 0.0f;
    // Takes the root with the positive square root, the larger one when a is positive: a = 1, b =
    // -3, c = 2 gives (1 + 3) * 0.5 = 2.
    return (std::sqrt(discriminant) - b) * (0.5f / a);
}

int32_t NeighbourOfSmallestWeight(const float w[4])
{
    // The comparisons are strict, so a tie goes to the later index: weights 0.5, -0.2, -0.2, 0.9
    // give 2.
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    return w[2] < w[3] ? 2 : 3;
}

// Fetches the corner positions (and for an outer cell the hull rays) of cell; false when one of
// its indices lies outside the arrays.
bool FetchCellCorners(const LightProbeData& data, const Tetrahedron& cell, Vector3f corners[4], Vector3f rays[3])
{
    const uint32_t probeCount = static_cast<uint32_t>(data.m_Positions.size());
    // For an outer cell corners[3] is not filled, so callers must not use it there.
    const int32_t cornerCount = cell.IsOuterCell() ? 3 : 4;
    for (int32_t k = 0; k < cornerCount; ++k)
    {
        if (!ProbeIndexIn(cell.indices[k], probeCount))
            return false;
        corners[k] = data.m_Positions[cell.indices[k]];
    }
    if (!cell.IsOuterCell())
        return true;
    const uint32_t rayCount = static_cast<uint32_t>(data.m_Tetrahedralization.m_HullRays.size());
    for (int32_t k = 0; k < 3; ++k)
    {
        // A corner that is a valid probe may still lie beyond the ray array, so it is tested a
        // second time against the ray count.
        if (!ProbeIndexIn(cell.indices[k], rayCount))
            return false;
        rays[k] = data.m_Tetrahedralization.m_HullRays[cell.indices[k]];
    }
    return true;
}

void InnerCellWeights(const Tetrahedron& cell, const Vector3f& fourthCorner, const Vector3f& position, float weights[4])
{
    // The matrix works on the offset from the fourth corner. At that corner the offset is zero and
    // the weights are 0, 0, 0 and 1.
    const Vector3f d = position - fourthCorner;
    for (int row = 0; row < 3; ++row)
        weights[row] = cell.GetMatrix(row, 0) * d.x + cell.GetMatrix(row, 1) * d.y + cell.GetMatrix(row, 2) * d.z;
    // Taking the rest makes the weights sum to 1; a negative weight puts the position beyond the
    // face opposite that corner.
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

void ReportBadTessellationOnce(const LightProbeData& data)
{
    // Look-ups may meet the bad index on several threads at once; the atomic exchange lets just
    // one of them see false and write the message.
    if (data.m_ReportedBadIndex.exchange(true))
        return;
    LogFormatted(kLogModeError, 0, __LINE__, "Light probe tessellation holds a corner or neighbour index outside its arrays; its lighting is skipped");
}

// The cell's corners in the coordinates and their count; 0 when the coordinates name no cell or
// probe of the snapshot.
int32_t BlendCorners(const RenderSettingsSnapshot& snapshot, const ProbeBlendCoordinates& coordinates, int32_t probes[4], float weights[4])
{
    // Here cell holds a probe index, not a cell index. It is passed on unchecked, so callers must
    // test it against the array they read.
    if (!coordinates.interpolated)
    {
        probes[0] = coordinates.cell;
        weights[0] = 1.0f;
        return 1;
    }
    const LightProbeData* data = snapshot.lightProbeData;
    if (data == nullptr || !ProbeIndexIn(coordinates.cell, static_cast<uint32_t>(data->GetTetrahedraCount())))
        return 0;
    const Tetrahedron& cell = data->m_Tetrahedralization.m_Tetrahedra[coordinates.cell];
    // An outer cell blends three probes, as its fourth index is a marker that must not be used as
    // a probe.
    const int32_t count = cell.IsOuterCell() ? 3 : 4;
    for (int32_t k = 0; k < count; ++k)
    {
        probes[k] = cell.indices[k];
        weights[k] = coordinates.weights[k];
    }
    return count;
}
}

bool LightProbeData::SearchTetrahedron(const Vector3f& position, int32_t& cell, float weights[4]) const
{
    const dynamic_array<Tetrahedron>& tetrahedra = m_Tetrahedralization.m_Tetrahedra;
    const uint32_t count = static_cast<uint32_t>(tetrahedra.size());
    // A caller's previous cell may be -1 or come from a larger tessellation, so any index out of
    // range restarts at the first cell.
    if (!ProbeIndexIn(cell, count))
        cell = 0;
    std::fill(weights, weights + 4, 0.0f);
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    // The limit of one step per cell ends the walk even if the cells lead round in a circle.
    for (uint32_t step = 0; step < count; ++step)
    {
        const int32_t current = cell;
        const Tetrahedron& tetrahedron = tetrahedra[current];
        Vector3f corners[4];
        Vector3f rays[3];
        if (!FetchCellCorners(*this, tetrahedron, corners, rays))
            return false;
        // Both functions give a negative weight for a side the position lies beyond, so the steps
        // below treat inner and outer cells alike.
        if (tetrahedron.IsOuterCell())
            CalculateOuterCellWeights(corners, rays, position, tetrahedron, weights);
        else
            InnerCellWeights(tetrahedron, corners[3], position, weights);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return true;
        // Rounding near a shared face can send the walk A, B, A. On the third step current equals
        // beforePrevious, and A is accepted with its slightly negative weight.
        if (current == beforePrevious)
            return true;   // oscillating between two cells
        // Neighbour k lies across the face opposite corner k, so the most negative weight points
        // to the face the position is furthest beyond in weight.
        const int32_t next = tetrahedron.neighbors[NeighbourOfSmallestWeight(weights)];
        if (!ProbeIndexIn(next, count))
            return false;
        beforePrevious = previous;
        previous = current;
        cell = next;
    }
    return true;
}

void CalculateOuterCellWeights(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& position, const Tetrahedron& cell, float weights[4])
{
    const Vector3f normal = Cross(corners[2] - corners[0], corners[1] - corners[0]);
    // The sign depends on the hull triangle's corner order, so reordering an outer cell's indices
    // would swap its inner and outer sides.
    if (Dot(position - corners[0], normal) < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        // This is the smallest weight, so the walk moves to neighbors[3], the cell on the inner
        // side of the hull triangle.
        weights[3] = -1.0f;
        return;
    }
    float coefficients[3];
    // The matrix of an outer cell yields polynomial coefficients rather than weights, and its
    // fourth column holds their constant parts.
    for (int row = 0; row < 3; ++row)
        coefficients[row] = cell.GetMatrix(row, 3) + cell.GetMatrix(row, 0) * position.x + cell.GetMatrix(row, 1) * position.y + cell.GetMatrix(row, 2) * position.z;
    // t is how far the corners travel along their rays until the plane of the moved triangle
    // contains the position.
    const float t = cell.indices[3] == -1 ? static_cast<float>(SolveOuterCellCubic(coefficients[0], coefficients[1], coefficients[2]))
                                          : SolveOuterCellQuadratic(coefficients[0], coefficients[1], coefficients[2]);
    const Vector3f moved[3] = { corners[0] + t * rays[0], corners[1] + t * rays[1], corners[2] + t * rays[2] };
    const Vector3f barycentric = TriangleBarycentric(moved[0], moved[1], moved[2], position);
    weights[0] = barycentric.x;
    weights[1] = barycentric.y;
    weights[2] = barycentric.z;
    // There is no fourth probe to blend. Zero also passes the walk's sign test, leaving the
    // decision to the three hull weights.
    weights[3] = 0.0f;
}

Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f normal = Cross(b - a, c - a);
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    // The two axes kept after dropping the one the triangle faces most.
    int u = 1;
    int v = 2;
    // Dropping the largest component of the normal keeps the projected triangle from collapsing to
    // a line. For a triangle in the xy plane the normal lies along z, so u is 0 and v is 1.
    if (!(nx >= ny && nx >= nz))
    {
        u = 0;
        v = ny >= nz ? 2 : 1;
    }
    // Gives twice the signed projected area. Indexing from the address of x relies on the vector's
    // three floats lying side by side.
    auto area = [u, v](const Vector3f& x, const Vector3f& y, const Vector3f& z) {
        const float* px = &x.x;
        const float* py = &y.x;
        const float* pz = &z.x;
        return (py[u] - px[u]) * (pz[v] - px[v]) - (pz[u] - px[u]) * (py[v] - px[v]);
    };
    const float whole = area(a, b, c);
    // Both areas carry the sign of the corner order, which the division cancels. With corners
    // (0,0), (1,0), (0,1) and p at (0.25,0.25), whole is 1 and the weights are 0.5, 0.25 and 0.25.
    const float weightA = area(p, b, c) / whole;
    const float weightB = area(p, c, a) / whole;
    return Vector3f(weightA, weightB, 1.0f - weightA - weightB);
}

bool FindProbeBlendCoordinates(const RenderSettingsSnapshot& snapshot, const Vector3f& position, int32_t startCell, ProbeBlendCoordinates& coordinates)
{
    const LightProbeData* data = snapshot.lightProbeData;
    if (data == nullptr || data->GetTetrahedraCount() == 0)
    {
        // Cell -1 gives no light whether interpolated is true or false, so that flag can keep its
        // old value here.
        coordinates.cell = -1;
        return false;
    }
    int32_t cell = startCell;
    coordinates.interpolated = true;
    if (!data->SearchTetrahedron(position, cell, coordinates.weights))
    {
        ReportBadTessellationOnce(*data);
        // A failed walk may leave weights of a cell it passed through, so they are cleared along
        // with the cell.
        std::fill(coordinates.weights, coordinates.weights + 4, 0.0f);
        coordinates.cell = -1;
        return false;
    }
    coordinates.cell = cell;
    return true;
}

// The real-time GI's light is linear. In gamma space, where the baked coefficients and the
// shading work, each channel is brought to the gamma of its band-0 term (the light averaged over
// every direction), its other terms in proportion: a flat environment shows as the colour it was
// given, as the real-time lightmaps' texels are brought to gamma as they are read.
void AddRealtimeSH(const SphericalHarmonicsL2& realtime, float weight, bool toGamma, SphericalHarmonicsL2& out)
{
    if (!toGamma)
    {
        out.AddWeighted(realtime, weight);
        return;
    }
    for (int channel = 0; channel < SphericalHarmonicsL2::kChannelCount; ++channel)
    {
        const float mean = realtime.GetCoefficient(channel, 0);
        // The weight is applied before the gamma curve, and dividing by the mean turns the result
        // into a factor for all terms. With mean 0.2 and weight 0.5, a gamma value of 0.35 for 0.1
        // would give 1.75. A mean of zero or below gives 0, which avoids the division and drops
        // the channel.
        const float scale = mean * weight > 0.0f ? LinearToGammaSpace(mean * weight) / mean : 0.0f;
        for (int index = 0; index < SphericalHarmonicsL2::kCoefficientCount; ++index)
            out.GetCoefficient(channel, index) += realtime.GetCoefficient(channel, index) * scale;
    }
}

void GetProbeSH(const RenderSettingsSnapshot& snapshot, int32_t probe, int32_t source, SphericalHarmonicsL2& out)
{
    const bool baked = source == kProbeSourceBaked || source == kProbeSourceBakedAndRealtime;
    const bool realtime = source == kProbeSourceRealtime || source == kProbeSourceBakedAndRealtime;
    // This step must set out in full, by copy or by zeroing, because the real-time part below adds
    // to it.
    if (baked && snapshot.bakedCoefficients != nullptr && ProbeIndexIn(probe, snapshot.bakedCoefficientCount))
        out = snapshot.bakedCoefficients[probe];
    else
        out.SetZero();
    if (realtime && snapshot.realtimeCoefficients != nullptr && ProbeIndexIn(probe, snapshot.realtimeCoefficientCount))
        AddRealtimeSH(snapshot.realtimeCoefficients[probe], snapshot.realtimeProbeWeight, snapshot.realtimeProbesToGamma, out);
}

void InterpolateProbeSH(const RenderSettingsSnapshot& snapshot, const ProbeBlendCoordinates& coordinates, int32_t source, SphericalHarmonicsL2& out)
{
    if (!coordinates.interpolated)
    {
        GetProbeSH(snapshot, coordinates.cell, source, out);
        return;
    }
    out.SetZero();
    int32_t probes[4];
    float weights[4];
    const int32_t count = BlendCorners(snapshot, coordinates, probes, weights);
    for (int32_t k = 0; k < count; ++k)
    {
        // GetProbeSH overwrites its output, so each corner needs its own temporary before being
        // weighted into the sum. Any gamma conversion therefore happens per probe, before
        // blending.
        SphericalHarmonicsL2 probe;
        GetProbeSH(snapshot, probes[k], source, probe);
        out.AddWeighted(probe, weights[k]);
    }
}

Vector4f InterpolateProbeOcclusion(const RenderSettingsSnapshot& snapshot, const ProbeBlendCoordinates& coordinates)
{
    const Vector4f unoccluded(1.0f, 1.0f, 1.0f, 1.0f);
    if (snapshot.bakedLightOcclusion == nullptr || snapshot.bakedLightOcclusionCount == 0)
        return unoccluded;
    int32_t probes[4];
    float weights[4];
    const int32_t count = BlendCorners(snapshot, coordinates, probes, weights);
    float accumulated[4] = {0, 0, 0, 0};
    // Tells a channel that was fed and came out as 0, fully occluded, from one that no slot feeds,
    // which must read as 1.
    bool seen[4] = {false, false, false, false};
    for (int32_t k = 0; k < count; ++k)
    {
        // A probe the occlusion array does not hold (cell -1 among them) is never read.
        if (!ProbeIndexIn(probes[k], snapshot.bakedLightOcclusionCount))
            return unoccluded;
        const LightProbeOcclusion& occlusion = snapshot.bakedLightOcclusion[probes[k]];
        for (int slot = 0; slot < 4; ++slot)
        {
            const int32_t channel = occlusion.m_OcclusionMaskChannel[slot];
            // The channel indexes the two local arrays, so an unused slot is skipped before it can
            // reach them.
            if (channel < 0 || channel > 3)
                continue;
            // Two probes weighted 0.25 and 0.75, with occlusion 1 and 0.2 on the same channel, add
            // up to 0.25 + 0.15 = 0.4.
            accumulated[channel] += weights[k] * occlusion.m_Occlusion[slot];
            seen[channel] = true;
        }
    }
    if (count == 0)
        return unoccluded;
    return Vector4f(seen[0] ? accumulated[0] : 1.0f, seen[1] ? accumulated[1] : 1.0f, seen[2] ? accumulated[2] : 1.0f, seen[3] ? accumulated[3] : 1.0f);
}

void SetCustomProbeIndex(int32_t probe, ProbeBlendCoordinates& coordinates)
{
    // These weights play no part in an unblended look-up, where BlendCorners supplies a weight of
    // 1. The probe index is stored unchecked, and the look-ups compare it with their array counts.
    std::fill(coordinates.weights, coordinates.weights + 4, 0.0f);
    coordinates.cell = probe;
    coordinates.interpolated = false;
}
