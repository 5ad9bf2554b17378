/*
 * Turns a particle system's trails into camera-facing strip vertices inside a range the caller has
 * reserved. GenerateTrails takes its points either from each particle's recorded ring or, for
 * ribbons, from the particles themselves, sorted by key and age. Both paths gather one trail into
 * scratch arrays and hand it to a TrailWriter, which has BuildTrailStrip find sides and corners in
 * camera space, evaluates the width and colour curves, and emits world-space vertices. The next
 * trail overwrites the scratch, so each one must be written before another is gathered. Room for a
 * whole trail is checked before any of it is written.
 */
#include "Runtime/ParticleSystem/ParticleTrailGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/modules/Appearance/GradientColorPass.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// One particle seed feeds three draws; a different salt for each keeps width, trail colour and
// lifetime colour from sharing one random value.
constexpr uint32_t kTrailWidthSalt = 0xFEDC345Bu;
constexpr uint32_t kTrailColorSalt = 1827843104u;
constexpr uint32_t kTrailLifetimeColorSalt = 1494990940u;
// Compared with squared lengths, so a segment counts as usable from a length of 0.001.
constexpr float kTrailUsableSegment = 1e-6f;
// Stands in for the infinite slope of a vertical edge, so the corner intersection works with
// finite numbers.
constexpr float kTrailSlopeLimit = 100000.0f;

// A NaN fails both comparisons and comes back unchanged, so a caller that can meet one has to test
// for it before clamping.
float TrailClamp01(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Per channel (a x (b + 1)) >> 8.
uint32_t MultiplyTrailColors(uint32_t a, uint32_t b)
{
    // The + 1 makes 255 an exact identity: 200 x 256 >> 8 is 200, while b = 0 gives 200 x 1 >> 8 =
    // 0. No product exceeds 255 after the shift, so channels cannot spill into each other.
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((a >> shift) & 0xFFu) * (((b >> shift) & 0xFFu) + 1u)) >> 8) << shift;
    return result;
}

struct TrailSide
{
    float x, y;
};

// The unit vector along (x, y), or `fallback` for a vector too short to have a direction.
TrailSide NormalizeTrailSide(float x, float y, TrailSide fallback)
{
    const float squared = x * x + y * y;
    // The negated comparison also sends a NaN to the fallback; the second test catches squares
    // that overflowed to infinity.
    if (!(squared > 1e-24f) || !std::isfinite(squared))
        return fallback;
    const float inverse = 1.0f / std::sqrt(squared);
    return TrailSide { x * inverse, y * inverse };
}

// At least 0.01 in magnitude, sign kept; keeps the side of a point on the view axis defined.
float TrailAwayFromZero(float value)
{
    // Zero counts as positive and becomes 0.01; -0.003 becomes -0.01.
    return value < 0.0f ? std::min(value, -0.01f) : std::max(value, 0.01f);
}

// The size a width factor scales by: x, or the axes combined for 3D sizes.
float TrailCombinedSize(float x, float y, float z, bool size3D, bool meshMode)
{
    if (!size3D)
        return x;
    // Geometric means, so the result is still a length: sizes 4 and 9 give 6 for a billboard,
    // where z plays no part.
    return meshMode ? std::cbrt(x * y * z) : std::sqrt(x * y);
}

// The uniform scale with the same volume: (8, 1, 1) gives 2. The absolute value keeps the width of
// a mirrored system positive.
float TrailScaleFactor(const Vector3f& scale)
{
    return std::cbrt(std::fabs(scale.x * scale.y * scale.z));
}

// The per-point values of one trail, beside the strip arrays: evaluation position, u, the
// random values and width factors of the point's particle, its trail colour, then the width and
// colour the curves give.
struct TrailPointValues
{
    // Kept in 0..1 for the curves, unlike u, which can run past 1 in texture modes 1 and 3.
    float* x;
    float* u;
    float* widthRandom;
    float* colorRandom;
    float* widthFactor;
    uint32_t* trailColor;
    float* width;
    uint32_t* color;
};

// Floats per point of the strip arrays and the point values together.
constexpr uint32_t kFloatsPerTrailPoint = 4 + 1 + 1 + 2 + 2 + 3 + 8;

// Carves one block into consecutive arrays. The takes add up to 21 floats per point and must match
// kFloatsPerTrailPoint, so a new array has to be added in both places. With capacity 8 the block
// holds 168 floats.
void LayOutTrailArrays(float* block, uint32_t capacity, TrailStripArrays& arrays, TrailPointValues& values)
{
    float* cursor = block;
    auto take = [&cursor, capacity](uint32_t perPoint) {
        float* start = cursor;
        cursor += size_t(perPoint) * capacity;
        return start;
    };
    arrays.capacity = capacity;
    arrays.cameraPoints = take(4);
    arrays.lengths = take(1);
    arrays.ratios = take(1);
    arrays.sides = take(2);
    arrays.corners = take(2);
    arrays.points = take(3);
    values.x = take(1);
    values.u = take(1);
    values.widthRandom = take(1);
    values.colorRandom = take(1);
    values.widthFactor = take(1);
    // The packed colours occupy float slots, which works because both types are four bytes wide.
    values.trailColor = reinterpret_cast<uint32_t*>(take(1));
    values.width = take(1);
    values.color = reinterpret_cast<uint32_t*>(take(1));
}

// What every trail of a job shares: the record, the vertex cursor and the prepared curves.
class TrailWriter
{
public:
    // The initialisers already dereference record.modules, so the caller must have ruled out null.
    // The record is kept by reference and has to outlive the writer.
    TrailWriter(const TrailJobRecord& record, uint8_t* vertices, uint32_t vertexCount)
        : m_Record(record), m_Trail(record.modules->trail), m_Width(record.modules->trail.widthOverTrail),
          m_ColorOverTrail(SelectMinMaxGradientEvaluator(record.modules->trail.colorOverTrail)), m_Out(vertices), m_Room(vertexCount),
          m_Lit(record.vertexStride == kParticleLitTrailVertexSize)
    {
        for (int column = 0; column < 3; ++column)
            m_Axes[column] = Vector3f(record.cameraToWorld.Get(0, column), record.cameraToWorld.Get(1, column), record.cameraToWorld.Get(2, column));
    }

    uint32_t Written() const { return m_Written; }

    // Whether `vertices` more fit in the room the scheduler reserved.
    bool Fits(uint32_t vertices) const { return uint64_t(m_Written) + vertices <= m_Room; }

    // One trail of `count` >= 2 points already in `arrays.points`, with its point values' random
    // values, width factors and trail colours filled in.
    void WriteTrail(TrailStripArrays& arrays, TrailPointValues& values, uint32_t count, float maxWidth)
    {
        // BuildTrailStrip comes first because the curve positions below need its lengths and
        // total; the points are emitted last, once widths and colours exist.
        float total = 0.0f;
        ParticleSystemRenderer::BuildTrailStrip(arrays, total, m_Record.pointMatrix, arrays.points, count, maxWidth);
        float accumulated = 0.0f;
        const float last = float(count - 1);
        for (uint32_t j = 0; j < count; ++j)
        {
            // lengths[0] is 0, so the first point sits at 0 and the last reaches the total. With
            // segments 1, 2, 1 and 4, point 2 has accumulated 3: 0.375 by length but 0.5 by index.
            // The total has a small positive floor, so coincident points divide to 0 and not to
            // NaN.
            accumulated += arrays.lengths[j];
            const float byLength = accumulated / total;
            const float byIndex = float(j) / last;
            switch (m_Trail.textureMode)
            {
                case 1: values.u[j] = accumulated; break;
                case 2: values.u[j] = byIndex; break;
                case 3: values.u[j] = float(j); break;
                default: values.u[j] = byLength; break;
            }
            // The curves follow the index in modes 2 and 3 and the length otherwise. Mode 1
            // therefore still evaluates them over 0..1 although its u is a distance.
            values.x[j] = TrailClamp01(m_Trail.textureMode >= 2 ? byIndex : byLength);
        }
        // The lanes past the trail read the last point again.
        const uint32_t padded = (count + 3) / 4 * 4;
        // Five points are evaluated as eight lanes, so lanes 5 to 7 copy point 4 in place of stale
        // scratch. Only the inputs of the curves need this; WritePoint stops at count.
        for (uint32_t j = count; j < padded; ++j)
        {
            values.x[j] = values.x[count - 1];
            values.widthRandom[j] = values.widthRandom[count - 1];
            values.colorRandom[j] = values.colorRandom[count - 1];
        }
        // The results are stored four at a time as well, which stays inside the arrays because
        // their capacity is a multiple of 4.
        for (uint32_t j = 0; j < padded; j += 4)
        {
            const Float4 x = LoadFloat4(values.x + j);
            StoreFloat4(values.width + j, m_Width.EvaluateOwn4(x, LoadFloat4(values.widthRandom + j)));
            PackedColorRGBA colors[4];
            m_ColorOverTrail(m_Trail.colorOverTrail, x, LoadFloat4(values.colorRandom + j), colors);
            std::memcpy(values.color + j, colors, sizeof(colors));
        }
        for (uint32_t j = 0; j < count; ++j)
            WritePoint(arrays, values, j, count);
    }

    // A ribbon of one particle: four vertices at the camera position, white, at (0, 0).
    void WriteDegenerate()
    {
        // Four is what 2 * n + 2 gives for n = 1, so a lone particle uses the same amount of room
        // per point formula as a longer ribbon. Identical positions cover no area.
        for (int vertex = 0; vertex < 4; ++vertex)
            Emit(Vector3f(0.0f, 0.0f, 0.0f), TrailSide { 0.0f, 0.0f }, 0xFFFFFFFFu, 0.0f, 0.0f);
    }

private:
    void WritePoint(const TrailStripArrays& arrays, const TrailPointValues& values, uint32_t j, uint32_t count)
    {
        const float* e = arrays.cameraPoints + 4 * size_t(j);
        // Half the width, because sides and corners are offsets from the centre line measured in
        // half widths.
        const float h = values.widthFactor[j] * values.width[j] * 0.5f;
        const uint32_t color = MultiplyTrailColors(values.color[j], values.trailColor[j]);
        const float u = values.u[j];
        // The side of the segment leaving the point; the last point keeps its incoming one.
        const uint32_t sideIndex = j == 0 ? 0 : j + 1 < count ? j + 1 : j;
        // Entry p of sides belongs to the segment ending at p, so j + 1 is the one leaving j, and
        // entry 0 already holds the first segment. For four points the entries read are 0, 2, 3
        // and 3. Inner points use this side for the lit tangent only; their positions come from
        // the corners.
        const TrailSide side { arrays.sides[2 * sideIndex], arrays.sides[2 * sideIndex + 1] };
        auto at = [e](float dx, float dy) { return Vector3f(e[0] + dx, e[1] + dy, e[2]); };
        if (j == 0)
        {
            // The doubled first vertex here and the doubled last one below let trails follow each
            // other in one triangle strip, joined by triangles without area. The total is 3 + 2 *
            // (n - 2) + 3 = 2 * n + 2, which is even, so the next trail starts with the same
            // winding.
            const Vector3f plus = at(h * side.x, h * side.y);
            Emit(plus, side, color, u, 1.0f);
            Emit(plus, side, color, u, 1.0f);
            Emit(at(-h * side.x, -h * side.y), side, color, u, 0.0f);
        }
        else if (j + 1 == count)
        {
            const Vector3f minus = at(-h * side.x, -h * side.y);
            Emit(at(h * side.x, h * side.y), side, color, u, 1.0f);
            Emit(minus, side, color, u, 0.0f);
            Emit(minus, side, color, u, 0.0f);
        }
        else
        {
            // Corners are stored on the minus side, hence the swapped signs: -h * corner lies on
            // the same edge as +h * side at the ends and gets v = 1.
            const float cx = arrays.corners[2 * j];
            const float cy = arrays.corners[2 * j + 1];
            Emit(at(-h * cx, -h * cy), side, color, u, 1.0f);
            Emit(at(h * cx, h * cy), side, color, u, 0.0f);
        }
    }

    // One vertex at camera-space `position`, written in world space.
    void Emit(const Vector3f& position, TrailSide side, uint32_t color, float u, float v)
    {
        // Callers test Fits for the whole trail beforehand; this check keeps a wrong count from
        // writing past the reserved room.
        if (m_Written >= m_Room)
            return;
        const Vector3f world = MultiplyPoint3(m_Record.cameraToWorld, position);
        if (m_Lit)
        {
            // The side turned by a quarter within the camera plane, which points along the trail:
            // side (0, 1) gives the camera's x axis.
            const Vector3f tangent = m_Axes[0] * side.y - m_Axes[1] * side.x;
            const float tangent4[4] = { tangent.x, tangent.y, tangent.z, 1.0f };
            m_Out = WriteLitTrailVertex(m_Out, world, m_Axes[2], tangent4, color, u, v);
        }
        else
            m_Out = WriteTrailVertex(m_Out, world, color, u, v);
        ++m_Written;
    }

    const TrailJobRecord& m_Record;
    TrailModule& m_Trail;
    ModuleCurveLanes m_Width;
    MinMaxGradientEvaluator m_ColorOverTrail;
    uint8_t* m_Out;
    uint32_t m_Room;
    uint32_t m_Written = 0;
    bool m_Lit;
    // The camera's x, y and z axes in world space; only lit vertices use them.
    Vector3f m_Axes[3];
};

// Fills only what comes from the particle. WriteTrail derives x, u, width and color afterwards.
void FillTrailPointValues(TrailPointValues& values, uint32_t j, const TrailParticleValues& particle)
{
    values.widthFactor[j] = particle.widthFactor;
    values.widthRandom[j] = particle.widthRandom;
    values.colorRandom[j] = particle.colorRandom;
    values.trailColor[j] = particle.color;
}

void StoreTrailPoint(float* points, uint32_t j, const Vector3f& point)
{
    points[3 * j] = point.x;
    points[3 * j + 1] = point.y;
    points[3 * j + 2] = point.z;
}

// Every particle's recorded path, from its current position back to its oldest point.
void GenerateParticleTrails(TrailWriter& writer, const TrailJobRecord& record, float scale)
{
    ParticleArrays& particles = *record.particles;
    TrailModule& trail = record.modules->trail;
    const ParticleTrailHistory& rings = particles.trailHistory;
    const uint32_t ringSize = rings.maxPointsPerParticle;
    // Particles beyond the ring storage have no history to read, so the smaller count bounds the
    // indexing below.
    const size_t count = std::min(particles.Count(), rings.particleCapacity);
    if (ringSize == 0 || count == 0)
        return;
    // One extra point for the particle's current position, then rounded up to four lanes: a ring
    // of 16 needs 17 points and gets room for 20.
    const uint32_t capacity = (ringSize + 1 + 3) / 4 * 4;
    VOREL_SCRATCH(block, float, size_t(capacity) * kFloatsPerTrailPoint);
    if (block == nullptr)
        return;
    TrailStripArrays arrays;
    TrailPointValues values;
    LayOutTrailArrays(block, capacity, arrays, values);

    const ParticleFloats* sizeSet = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    const float* const sizes[3] = { sizeSet[0].data(), sizeSet[1].data(), sizeSet[2].data() };
    for (size_t index = 0; index < count; ++index)
    {
        const uint32_t recorded = uint32_t(std::min<uint64_t>(rings.pointCount[index], ringSize));
        if (recorded == 0)
            continue;
        const uint32_t n = recorded + 1;
        // Generation ends at the first trail that does not fit, even if a later one is shorter.
        if (!writer.Fits(2 * n + 2))
            break;
        const ParticleTrailPoint* ring = rings.points.data() + index * ringSize;
        const uint64_t start = rings.start[index];
        for (uint32_t k = 0; k < recorded; ++k)
        {
            // Walks from newest to oldest, with start naming the oldest slot. In a ring of 4 with
            // start 3 and three points, the slots read are 1, 0 and 3.
            const ParticleTrailPoint& point = ring[(start + recorded - 1 - k) % ringSize];
            StoreTrailPoint(arrays.points, k + 1, Vector3f(point.position[0], point.position[1], point.position[2]));
        }
        Vector3f current(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
        if (record.convertToWorld)
        {
            // A particle past its lifetime takes its newest recorded point, already in world
            // space, as its head. That point is entry 1 of the array, so the ring has to be copied
            // before this.
            if (particles.agePercent[index] > 100.0f)
                current = Vector3f(arrays.points[3], arrays.points[4], arrays.points[5]);
            else
                current = MultiplyPoint3(record.localToWorld, current);
        }
        StoreTrailPoint(arrays.points, 0, current);
        // Needs two recorded points, since the current position is not in the ring and has no time
        // stamp.
        if (n > 2)
        {
            // The oldest point moves towards its neighbour by the part that outlived the trail.
            const ParticleTrailPoint& oldest = ring[start % ringSize];
            const ParticleTrailPoint& neighbour = ring[(start + 1) % ringSize];
            const float span = neighbour.time - oldest.time;
            // With clock 2.5, lifetime 1 and stamps 1 and 2, the oldest point has outlived 0.5 of
            // a span of 1 and moves halfway. This shortens the tail smoothly instead of dropping a
            // whole segment at once. Equal stamps leave the point where it is, and the ring itself
            // is not changed.
            const float outlived = trail.clock - trail.ParticleTrailLifetime(particles, index, sizes) - oldest.time;
            const float f = span > 0.0f ? TrailClamp01(outlived / span) : 0.0f;
            float* moved = arrays.points + 3 * size_t(recorded);
            for (int axis = 0; axis < 3; ++axis)
                moved[axis] += (neighbour.position[axis] - oldest.position[axis]) * f;
        }
        TrailParticleValues particle;
        ParticleSystemRenderer::ComputeTrailParticleValues(particle, particles, index, record, scale);
        for (uint32_t j = 0; j < n; ++j)
            FillTrailPointValues(values, j, particle);
        writer.WriteTrail(arrays, values, n, particle.widthFactor);
    }
}

// The bits of non-negative floats sort like the floats themselves, so a single integer comparison
// orders by key first and age second.
struct TrailRibbonEntry
{
    uint64_t order;  // key in the high word, age bits in the low: descending is oldest first
    uint32_t index;
};

// The particles joined into ribbons: sorted by key and age, dealt into interleaved series.
void GenerateRibbons(TrailWriter& writer, const TrailJobRecord& record, float scale)
{
    ParticleArrays& particles = *record.particles;
    const ParticleSystemModules& modules = *record.modules;
    const TrailModule& trail = modules.trail;
    const uint32_t count = uint32_t(particles.Count());
    if (count == 0)
        return;
    // Without an id for every particle, all keys are 0 and the particles form one group.
    const bool keyed = trail.splitSubEmitterRibbons && particles.usesRibbonId && particles.subEmitterRibbonId.size() >= count;
    VOREL_SCRATCH(entries, TrailRibbonEntry, count);
    const uint32_t capacity = (count + 3) / 4 * 4;
    VOREL_SCRATCH(block, float, size_t(capacity) * kFloatsPerTrailPoint);
    if (entries == nullptr || block == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Percent divided by inverse lifetime is proportional to the age in seconds, so lifetimes
        // of different length compare correctly: 50% of 2 s gives 100, 10% of 20 s gives 200 and
        // counts as older.
        const float age = particles.agePercent[i] / particles.invStartLifetime[i];
        uint32_t ageBits;
        std::memcpy(&ageBits, &age, sizeof(ageBits));
        const uint64_t key = keyed ? particles.subEmitterRibbonId[i] : 0u;
        entries[i] = TrailRibbonEntry { key << 32 | ageBits, i };
    }
    std::sort(entries, entries + count, [](const TrailRibbonEntry& a, const TrailRibbonEntry& b) { return a.order > b.order; });

    TrailStripArrays arrays;
    TrailPointValues values;
    LayOutTrailArrays(block, capacity, arrays, values);
    const InitialModule& initial = modules.initial;
    // A ribbon mixes particles of different sizes, so its strip gets one width taken from the
    // start size ranges and not from a single particle.
    float maxWidth = scale * trail.widthOverTrail.scalar;
    if (trail.sizeAffectsWidth)
        maxWidth *= TrailCombinedSize(initial.startSize.GetRange().second, initial.startSizeY.GetRange().second, initial.startSizeZ.GetRange().second,
            particles.usesSize3D, record.meshMode);

    const uint32_t series = uint32_t(std::max(trail.ribbonCount, 1));
    // Closes the ribbon gathered so far. An empty one writes nothing, and one that does not fit is
    // skipped while later, shorter ones may still be written.
    auto flush = [&](uint32_t n) {
        if (n == 1 && writer.Fits(4))
            writer.WriteDegenerate();
        else if (n >= 2 && writer.Fits(2 * n + 2))
            writer.WriteTrail(arrays, values, n, maxWidth);
    };
    // Series r takes entries r, r + series and so on: five particles in two series give 0, 2, 4
    // and 1, 3. The second condition keeps entries[r] in range when there are more series than
    // particles.
    for (uint32_t r = 0; r < series && r < count; ++r)
    {
        uint32_t n = 0;
        uint32_t heldKey = uint32_t(entries[r].order >> 32);
        for (uint32_t e = r; e < count; e += series)
        {
            const uint32_t key = uint32_t(entries[e].order >> 32);
            // Sorting keeps equal keys together, so a change of key means the ribbon is complete.
            // Keys 7 7 7 7 3 3 in two series give each series a ribbon of two and a single
            // particle.
            if (key != heldKey)
            {
                flush(n);
                n = 0;
                heldKey = key;
            }
            const uint32_t index = entries[e].index;
            StoreTrailPoint(arrays.points, n, Vector3f(particles.position[0][index], particles.position[1][index], particles.position[2][index]));
            TrailParticleValues particle;
            ParticleSystemRenderer::ComputeTrailParticleValues(particle, particles, index, record, scale);
            FillTrailPointValues(values, n, particle);
            ++n;
        }
        // No change of key follows the last ribbon of a series, so it is closed here.
        flush(n);
    }
}
}

uint8_t* WriteTrailVertex(uint8_t* out, const Vector3f& position, uint32_t color, float u, float v)
{
    const float head[3] = { position.x, position.y, position.z };
    const float uv[2] = { u, v };
    // Copied byte by byte, since the output pointer carries no alignment promise. The offsets 0,
    // 12 and 16 are the vertex layout.
    std::memcpy(out, head, sizeof(head));
    std::memcpy(out + 12, &color, sizeof(color));
    std::memcpy(out + 16, uv, sizeof(uv));
    return out + kParticleTrailVertexSize;
}

uint8_t* WriteLitTrailVertex(uint8_t* out, const Vector3f& position, const Vector3f& normal, const float tangent[4], uint32_t color, float u, float v)
{
    const float head[6] = { position.x, position.y, position.z, normal.x, normal.y, normal.z };
    const float uv[2] = { u, v };
    // Position and normal fill bytes 0 to 23, followed by the tangent at 24, the colour at 40 and
    // u, v at 44.
    std::memcpy(out, head, sizeof(head));
    std::memcpy(out + 24, tangent, 4 * sizeof(float));
    std::memcpy(out + 40, &color, sizeof(color));
    std::memcpy(out + 44, uv, sizeof(uv));
    return out + kParticleLitTrailVertexSize;
}

// Both trail modes get their per-particle values here. The colour already combines the particle's
// own colour, if inherited, with the gradient over its lifetime; WritePoint later multiplies in
// the gradient along the trail.
void ParticleSystemRenderer::ComputeTrailParticleValues(TrailParticleValues& values, const ParticleArrays& particles, size_t index, const TrailJobRecord& record,
    float scale)
{
    ParticleSystemModules& modules = *record.modules;
    const TrailModule& trail = modules.trail;
    const uint32_t seed = particles.seed[index];
    values.widthFactor = scale;
    if (trail.sizeAffectsWidth)
    {
        const ParticleFloats* sizes = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
        const float x = sizes[0][index];
        const bool size3D = particles.usesSize3D;
        values.widthFactor *= TrailCombinedSize(x, size3D ? sizes[1][index] : x, size3D ? sizes[2][index] : x, size3D, record.meshMode);
    }
    values.widthRandom = ParticleSeedRandom(seed, kTrailWidthSalt);
    values.colorRandom = ParticleSeedRandom(seed, kTrailColorSalt);
    const ParticleRecord particle = CopyParticleRecord(particles, index);
    const uint32_t color = trail.inheritParticleColor ? EvaluateCurrentColor(modules, particle) : 0xFFFFFFFFu;
    const float lived = particle.startLifetime - particle.remainingLifetime;
    // A zero lifetime counts as age 0, and so does the NaN that an infinite lifetime produces,
    // which the clamp alone would let through.
    const float age = particle.startLifetime != 0.0f ? lived / particle.startLifetime : 0.0f;
    values.color = MultiplyColorByGradient(trail.colorOverLifetime, std::isfinite(age) ? TrailClamp01(age) : 0.0f,
        ParticleSeedRandom(seed, kTrailLifetimeColorSalt), color);
}

// Each pass feeds the next: camera points, lengths and ratios, sides, blended sides, corners. At
// least two points are required, because the segment of point 0 reads point 1.
void ParticleSystemRenderer::BuildTrailStrip(TrailStripArrays& arrays, float& totalLength, const Matrix4x4f& pointMatrix, const float* points, uint32_t count,
    float maxWidth)
{
    float* camera = arrays.cameraPoints;
    for (uint32_t p = 0; p < count; ++p)
    {
        const Vector3f e = MultiplyPoint3(pointMatrix, Vector3f(points[3 * p], points[3 * p + 1], points[3 * p + 2]));
        camera[4 * p] = e.x;
        camera[4 * p + 1] = e.y;
        camera[4 * p + 2] = e.z;
        camera[4 * p + 3] = 1.0f;
    }
    auto at = [camera](uint32_t p) { return Vector3f(camera[4 * p], camera[4 * p + 1], camera[4 * p + 2]); };
    // Segment p ends at point p; point 0 takes the segment to point 1.
    auto segment = [&at](uint32_t p) { return p == 0 ? at(1) - at(0) : at(p) - at(p - 1); };

    const float twiceWidth = 2.0f * maxWidth;
    // Keeps the ratios finite for a trail of zero width.
    const float ratioDivisor = twiceWidth > 1e-12f ? twiceWidth : 1e-12f;
    totalLength = 0.0f;
    for (uint32_t p = 0; p < count; ++p)
    {
        const Vector3f s = segment(p);
        // Point 0 borrows the first segment for its direction only; counting its length too would
        // add that segment twice.
        const float length = p == 0 ? 0.0f : Magnitude(s);
        arrays.lengths[p] = length;
        totalLength += length;
        // Uses only the part of the segment in the camera plane. A ratio of 1 means twice the
        // width, 0.5 means exactly the width.
        arrays.ratios[p] = std::sqrt(s.x * s.x + s.y * s.y) / ratioDivisor;
    }

    // Sides: the point's segment, else the next, else the last usable one, else the x axis.
    Vector3f lastUsable(1.0f, 0.0f, 0.0f);
    for (uint32_t p = 0; p < count; ++p)
    {
        Vector3f s = segment(p);
        if (SqrMagnitude(s) >= kTrailUsableSegment)
            lastUsable = s;
        else if (p + 1 < count && SqrMagnitude(at(p + 1) - at(p)) >= kTrailUsableSegment)
            s = at(p + 1) - at(p);
        else
            s = lastUsable;
        const Vector3f e = at(p);
        const Vector3f v(TrailAwayFromZero(e.x), TrailAwayFromZero(e.y), TrailAwayFromZero(e.z));
        // Perpendicular to both the view ray and the segment, so the strip turns its width to the
        // camera. Three points at (2, 0, 5) fall back to the x axis and get side (0, 1).
        const Vector3f c = Cross(v, s);
        const TrailSide side = NormalizeTrailSide(c.x, c.y, TrailSide { 1.0f, 0.0f });
        arrays.sides[2 * p] = side.x;
        arrays.sides[2 * p + 1] = side.y;
    }

    // Segments shorter than the strip is wide blend the sides at both ends towards their mean.
    for (uint32_t p = 1; p < count; ++p)
    {
        if (!(arrays.lengths[p] < twiceWidth))
            continue;
        // At a ratio of 0.5 or less t is 0 and both ends take the mean; at 0.75 they go halfway,
        // and towards 1 they keep their own sides, so there is no jump where blending stops. The
        // sides change in place, so each step starts from the result of the one before. Opposite
        // sides have no mean direction and keep their own.
        const float t = 2.0f * std::max(arrays.ratios[p] - 0.5f, 0.0f);
        float* a = arrays.sides + 2 * (p - 1);
        float* b = arrays.sides + 2 * p;
        const float mx = (a[0] + b[0]) * 0.5f;
        const float my = (a[1] + b[1]) * 0.5f;
        const TrailSide na = NormalizeTrailSide(mx + t * (a[0] - mx), my + t * (a[1] - my), TrailSide { a[0], a[1] });
        const TrailSide nb = NormalizeTrailSide(mx + t * (b[0] - mx), my + t * (b[1] - my), TrailSide { b[0], b[1] });
        a[0] = na.x;
        a[1] = na.y;
        b[0] = nb.x;
        b[1] = nb.y;
    }

    // Mitred corners: where the two offset edges meet, faded to the plain side where the turn
    // is slight or folds back, and no longer than the segment allows.
    for (uint32_t p = 1; p + 1 < count; ++p)
    {
        const TrailSide a { arrays.sides[2 * p], arrays.sides[2 * p + 1] };
        const TrailSide b { arrays.sides[2 * p + 2], arrays.sides[2 * p + 3] };
        // An offset edge runs at right angles to its side, hence -x / y. A side with y = 0 divides
        // to infinity and is clamped.
        const float slopeA = std::clamp(-a.x / a.y, -kTrailSlopeLimit, kTrailSlopeLimit);
        const float slopeB = std::clamp(-b.x / b.y, -kTrailSlopeLimit, kTrailSlopeLimit);
        TrailSide offset { -a.x, -a.y };
        // Nearly parallel edges have no useful meeting point and keep the plain side.
        if (std::fabs(slopeA - slopeB) >= 0.00001f)
        {
            // y = -a.y + slopeA (x + a.x) meets y = -b.y + slopeB (x + b.x).
            const float ix = (a.y - b.y + slopeB * b.x - slopeA * a.x) / (slopeA - slopeB);
            const float iy = -a.y + slopeA * (ix + a.x);
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float sx = a.x + b.x;
            const float sy = a.y + b.y;
            // Full mitre once the sides differ, and also differ from being opposite, by a squared
            // distance of 0.02, about 8 degrees. Sides (0, 1) and (1, 0) get w = 1 and a corner
            // near (-1, -1).
            const float w = std::min(TrailClamp01(50.0f * (dx * dx + dy * dy)), TrailClamp01(50.0f * (sx * sx + sy * sy)));
            offset = TrailSide { -a.x + w * (ix + a.x), -a.y + w * (iy + a.y) };
        }
        // Between 1 and 3 half widths: a ratio of 0.5 allows 1.5, and anything up to a third
        // allows 1.
        const float limit = std::max(1.0f, 3.0f * TrailClamp01(arrays.ratios[p - 1]));
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (!std::isfinite(length))
            offset = TrailSide { -a.x, -a.y };
        else if (length > limit)
        {
            offset.x *= limit / length;
            offset.y *= limit / length;
        }
        arrays.corners[2 * p] = offset.x;
        arrays.corners[2 * p + 1] = offset.y;
    }
    // WriteTrail divides by this, so it must not be zero when all points coincide.
    totalLength = std::max(totalLength, 0.000001f);
}

// Returns the vertices the trails used, which may be fewer than vertexCount; the rest of the range
// is cleared even when there is nothing to generate from.
uint32_t ParticleSystemRenderer::GenerateTrails(const TrailJobRecord& record, uint8_t* vertices, uint32_t vertexCount)
{
    if (vertices == nullptr || vertexCount == 0)
        return 0;
    // A record whose stride is neither of the two vertex sizes generates no trail.
    const uint32_t stride = record.vertexStride == kParticleLitTrailVertexSize ? kParticleLitTrailVertexSize : kParticleTrailVertexSize;
    uint32_t written = 0;
    if (record.particles != nullptr && record.modules != nullptr && record.vertexStride == stride)
    {
        // Built only after the null checks, since its constructor reads the modules.
        TrailWriter writer(record, vertices, vertexCount);
        const float scale = TrailScaleFactor(record.systemScale);
        if (record.modules->trail.mode == 1)
            GenerateRibbons(writer, record, scale);
        else
            GenerateParticleTrails(writer, record, scale);
        written = writer.Written();
    }
    // Room no strip took draws nothing: zeroed vertices make degenerate triangles.
    if (written < vertexCount)
        std::memset(vertices + size_t(written) * stride, 0, size_t(vertexCount - written) * stride);
    return written;
}
