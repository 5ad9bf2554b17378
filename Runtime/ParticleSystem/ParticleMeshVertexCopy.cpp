/*
 * Turns mesh particles into world-space vertices in an interleaved output buffer. Per-system
 * inputs are first gathered into a transform with null pointers for absent arrays; one of three
 * builders then makes two matrices for a particle, one with size and position for points and one
 * without size for directions. The copy step reads the mesh's channels through cursors, applies
 * those matrices, the particle colour and the UV mapping, and moves the caller's output cursor
 * past what it wrote. The vertex size function repeats the copy's layout arithmetic, so the two
 * have to change together.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Float4Trig.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Compared with squared lengths, so vectors of length 1e-15 or shorter count as having no
// direction.
const float kMeshDegenerateSquared = 1e-30f;
const uint32_t kMeshUVSets = 4;

inline Float4 MeshVector(float x, float y, float z)
{
    // The fourth lane stays zero, so sums of columns and dot products depend on x, y and z alone.
    return Float4 { x, y, z, 0.0f };
}

inline Float4 MeshVector(const Vector3f& v)
{
    return MeshVector(v.x, v.y, v.z);
}

inline Float4 MeshColumn(const Matrix4x4f& m, int column)
{
    return MeshVector(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}

// v / |v|, or the fallback where |v|^2 is not above 1e-30.
inline Float4 MeshUnitOr(Float4 v, Float4 fallback)
{
    const float squared = DotFloat4(v, v)[0];
    // The comparison is negated so that a NaN length also takes the fallback instead of spreading
    // through the matrix.
    if (!(squared > kMeshDegenerateSquared))
        return fallback;
    return v * RsqrtFloat4(SplatFloat4(squared));
}

// Applies three columns only. Callers moving a point add column 3 themselves; those turning a
// direction leave it out.
inline Float4 MeshTransform(const Float4* columns, float x, float y, float z)
{
    return columns[0] * x + columns[1] * y + columns[2] * z;
}

// An array shorter than the particle count is treated as absent, so a non-null result can be
// indexed by any particle below that count without another check.
inline const float* Present(const ParticleFloats& array, size_t count)
{
    return array.size() >= count ? array.data() : nullptr;
}

// Absent arrays read as zero, which later means no rotation, or no axis and so the fallback axis.
inline float Read(const float* array, uint32_t particle)
{
    return array != nullptr ? array[particle] : 0.0f;
}

// Steps 1, 2 and 4-7 of every builder around the basis of step 3.
struct MatrixStart
{
    // Per-axis size with the system scale already multiplied in; all zero for a particle whose age
    // has reached 100 percent.
    Float4 size;
    // World position before the pivot shift.
    Float4 world;
};

MatrixStart StartMatrix(uint32_t particle, const MeshParticleTransform& transform, const ParticleArrays& particles)
{
    const float sx = Read(transform.size[0], particle);
    // Without separate y and z sizes, x serves for all three axes and the particle scales
    // uniformly.
    const float sy = transform.size[1] != nullptr ? transform.size[1][particle] : sx;
    const float sz = transform.size[2] != nullptr ? transform.size[2][particle] : sx;
    MatrixStart start;
    // Expired particles get size zero rather than being skipped. Their scaled columns and pivot
    // shift become zero too, so the vertices collapse onto one point while the number written
    // stays the same.
    start.size = particles.agePercent[particle] >= 100.0f ? SplatFloat4(0.0f) : MeshVector(sx, sy, sz) * transform.systemScale;
    start.world = MeshTransform(transform.simToWorld, particles.position[0][particle], particles.position[1][particle], particles.position[2][particle])
        + transform.simToWorld[3];
    return start;
}

// Returns a quaternion as x, y, z, w. It is built from three angles, or from one angle about an
// axis when 3D rotation is off.
Float4 RotationOf(uint32_t particle, const MeshParticleTransform& transform)
{
    if (transform.rotation3D)
    {
        Float4 angles = MeshVector(Read(transform.rotation[0], particle), Read(transform.rotation[1], particle), Read(transform.rotation[2], particle));
        if (transform.negateAngles)
            angles = -angles;
        Float4 s, c;
        // A quaternion holds the sine and cosine of half the angle. A quarter turn about z alone
        // gives (0, 0, 0.707, 0.707), which FinishMatrix expands to a first column of (0, 1, 0),
        // so X turns to Y.
        SinCosFloat4(angles * 0.5f, s, c);
        // qY qX qZ: a vertex turns about z, then x, then y.
        return Float4 { c[1] * c[2] * s[0] + s[1] * c[0] * s[2], s[1] * c[0] * c[2] - c[1] * s[0] * s[2], c[1] * c[0] * s[2] - s[1] * s[0] * c[2],
            c[0] * c[1] * c[2] + s[0] * s[1] * s[2] };
    }
    // The axis must have unit length for the quaternion to have it as well. A particle with no
    // axis array reads (0, 0, 0) here and so turns about Y.
    const Float4 axis = MeshUnitOr(MeshVector(Read(transform.rotationAxis[0], particle), Read(transform.rotationAxis[1], particle), Read(transform.rotationAxis[2], particle)),
        MeshVector(0.0f, 1.0f, 0.0f));
    Float4 s, c;
    // The third rotation array holds the single angle in this mode, which is why it is loaded even
    // when 3D rotation is off.
    SinCosFloat4(SplatFloat4(Read(transform.rotation[2], particle) * 0.5f), s, c);
    Float4 q = axis * s;
    q[3] = c[0];
    return q;
}

// Combines basis, rotation and size. A vertex is scaled along its own axes first, then rotated,
// then carried into the basis and finally moved, so a non-uniform size follows the particle as it
// turns.
void FinishMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, const MatrixStart& start, const Float4 (&basis)[3], Float4 q,
    const MeshParticleTransform& transform)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Columns of the rotation matrix for q. The formula assumes a unit quaternion; any other
    // length would add scale to both matrices.
    const Float4 rotation[3] = {
        MeshVector(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)),
        MeshVector(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)),
        MeshVector(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)),
    };
    // The offset grows with the particle. A pivot of 0.5 on a mesh 2 wide gives an offset of 1,
    // and at size 3 the particle moves 3 units along its rotated X axis.
    const Float4 pivot = start.size * transform.pivotOffset;
    Float4 position = start.world;
    for (int k = 0; k < 3; ++k)
    {
        const Float4 axis = MeshTransform(basis, rotation[k][0], rotation[k][1], rotation[k][2]);
        // Kept free of size so that normals and tangents hold their length, even for a particle of
        // size zero.
        unscaled.column[k] = axis;
        scaled.column[k] = axis * start.size[k];
        position += axis * pivot[k];
    }
    scaled.column[3] = position;
}

// The facing and velocity bases: Z given, X across it from `up`, Y completing them.
void BasisAround(Float4 forward, Float4 up, Float4 (&basis)[3])
{
    // Z has to be settled first, since X is derived from it and Y from both. When `up` runs along
    // Z the cross product vanishes and X falls back: for Z = (0, 1, 0) with the same up, X is (1,
    // 0, 0) and Y becomes (0, 0, -1).
    basis[2] = MeshUnitOr(forward, MeshVector(0.0f, 0.0f, 1.0f));
    basis[0] = MeshUnitOr(CrossFloat4(up, basis[2]), MeshVector(1.0f, 0.0f, 0.0f));
    basis[1] = CrossFloat4(basis[2], basis[0]);
}
}

// Collects what is the same for all particles, so the builders only index arrays. The result keeps
// raw pointers into the particle arrays and is valid only while those arrays are neither resized
// nor freed.
MeshParticleTransform PrepareMeshParticleTransform(const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleArrays& particles, const ParticleSystemModules& modules)
{
    MeshParticleTransform transform;
    for (int column = 0; column < 4; ++column)
        transform.simToWorld[column] = MeshColumn(context.simToWorld, column);
    transform.systemScale = MeshVector(context.systemScale);
    const Vector3f extent = settings.meshBoundsMax - settings.meshBoundsMin;
    // The pivot is a fraction of the mesh bounds, turned here into mesh units. Its z component is
    // negated, unlike x and y.
    transform.pivotOffset = MeshVector(settings.pivot.x * extent.x, settings.pivot.y * extent.y, -settings.pivot.z * extent.z);
    transform.cameraPosition = MeshColumn(context.cameraToWorld, 3);
    transform.cameraUp = MeshColumn(context.cameraToWorld, 1);
    const size_t count = particles.Count();
    const ParticleFloats* sizes = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    transform.size[0] = Present(sizes[0], count);
    // StartMatrix and Read test for null, so the pointers skipped here and in the loop below must
    // start out null in the transform.
    if (particles.usesSize3D)
    {
        transform.size[1] = Present(sizes[1], count);
        transform.size[2] = Present(sizes[2], count);
    }
    transform.rotation3D = particles.usesRotation3D;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The z angle is needed in both rotation modes, x and y only in the 3D one.
        if (axis == 2 || transform.rotation3D)
            transform.rotation[axis] = Present(particles.rotation[axis], count);
        if (particles.usesRotationAxis)
            transform.rotationAxis[axis] = Present(particles.rotationAxis[axis], count);
    }
    // Takes effect only for 3D rotation; the single-angle branch of RotationOf does not look at
    // it.
    transform.negateAngles = modules.shape.enabled && modules.shape.alignToDirection;
    return transform;
}

// Axes shared by all particles for alignments that do not depend on the particle. A value other
// than view or local yields the world axes. In view alignment the camera's third column is
// reversed, the other two are kept.
MeshParticleBasis MeshParticleBasisFor(int32_t alignment, const ParticleGeometryContext& context)
{
    MeshParticleBasis basis;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (alignment == kParticleSpaceView)
            basis.axis[axis] = MeshColumn(context.cameraToWorld, axis) * (axis == 2 ? -1.0f : 1.0f);
        else if (alignment == kParticleSpaceLocal)
            basis.axis[axis] = MeshColumn(context.localAxes, axis);
        else
            basis.axis[axis] = MeshVector(axis == 0, axis == 1, axis == 2);
    }
    return basis;
}

// For a basis from MeshParticleBasisFor, which can be computed once and reused for each particle.
// The other two builders derive a basis per particle.
void BuildMeshParticleMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshParticleBasis& basis,
    const MeshParticleTransform& transform, const ParticleArrays& particles)
{
    const MatrixStart start = StartMatrix(particle, transform, particles);
    FinishMatrix(scaled, unscaled, start, basis.axis, RotationOf(particle, transform), transform);
}

void BuildFacingMeshParticleMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshParticleTransform& transform,
    const ParticleArrays& particles)
{
    const MatrixStart start = StartMatrix(particle, transform, particles);
    Float4 basis[3];
    // Z points from the camera to the particle's position before the pivot shift, so the pivot
    // does not affect which way the particle faces.
    BasisAround(start.world - transform.cameraPosition, transform.cameraUp, basis);
    FinishMatrix(scaled, unscaled, start, basis, RotationOf(particle, transform), transform);
}

void BuildVelocityMeshParticleMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshParticleTransform& transform,
    const ParticleArrays& particles)
{
    const MatrixStart start = StartMatrix(particle, transform, particles);
    // The translation column is left out because velocity is a direction. A particle at rest gives
    // a zero vector, for which BasisAround falls back to Z = (0, 0, 1) and, with Y as up, to the
    // plain world axes.
    const Float4 velocity = MeshTransform(transform.simToWorld, particles.velocity[0][particle] + particles.animatedVelocity[0][particle],
        particles.velocity[1][particle] + particles.animatedVelocity[1][particle], particles.velocity[2][particle] + particles.animatedVelocity[2][particle]);
    Float4 basis[3];
    BasisAround(velocity, MeshVector(0.0f, 1.0f, 0.0f), basis);
    FinishMatrix(scaled, unscaled, start, basis, RotationOf(particle, transform), transform);
}

// Vertex copy

namespace
{
// A mesh channel walked vertex by vertex; a missing one reads its default with stride 0.
struct ChannelCursor
{
    const uint8_t* at;
    uint32_t stride;

    // Returns the current element and then steps. With stride 0 the same bytes come back for each
    // vertex, so the copy loop needs no test for missing channels.
    const uint8_t* Next()
    {
        const uint8_t* current = at;
        at += stride;
        return current;
    }
};

// Four floats because the tangent read takes 16 bytes from it. Static storage keeps the cursors
// pointing here valid.
const float kZeros[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
const uint32_t kWhite = 0xFFFFFFFFu;

// The channel when the mesh holds it in the format read here for every vertex copied.
bool FindChannel(const VertexData* data, uint32_t vertexCount, int32_t channel, uint8_t format, uint32_t dimension, ChannelCursor& cursor)
{
    // A mesh with fewer vertices than will be copied is refused as a whole, since the cursor has
    // no end check and would run past the data.
    if (data == nullptr || data->vertexCount < vertexCount || data->GetDataPtr() == nullptr)
        return false;
    const ChannelInfo& info = data->channels.channels[channel];
    // The format must match exactly, but extra components are accepted: the stride steps over
    // them. On failure `cursor` is left untouched and the caller supplies the default.
    if (!info.IsValid() || info.format != format || (info.dimension & 7) < dimension)
        return false;
    uint32_t stride = 0;
    const uint8_t* pointer = data->GetChannelPointer(channel, 0, stride);
    if (pointer == nullptr)
        return false;
    cursor = ChannelCursor { pointer, stride };
    return true;
}

// Texture coordinates (u, v) of one set become (u, v) scale + offset; the second set also
// carries two more floats.
struct UVMapping
{
    // The defaults leave coordinates unchanged; only the texture sheet path replaces them.
    float scale[2] = { 1.0f, 1.0f };
    float offset[2] = { 0.0f, 0.0f };
};

struct CopySetup
{
    ChannelCursor position, normal, tangent, color;
    ChannelCursor uv[kMeshUVSets];
    uint32_t uvSets = 0;
    UVMapping mapping[kMeshUVSets];
    // Follows the second UV set in the fixed layout, and stays zero unless a texture sheet feeds
    // that set.
    float secondSetExtra[2] = { 0.0f, 0.0f };
};

CopySetup SetUpChannels(const ParticleMeshSection::MeshRecord& mesh, const ParticleRendererSettings& settings)
{
    // Without shared mesh data each channel lookup fails and the defaults are used, so the
    // vertices all land on the particle's position.
    const VertexData* data = mesh.rendering.sharedData != nullptr ? &mesh.rendering.sharedData->vertexData : nullptr;
    const uint32_t count = mesh.vertexCount;
    CopySetup setup;
    const ChannelCursor zeros { reinterpret_cast<const uint8_t*>(kZeros), 0 };
    if (!FindChannel(data, count, kVertexChannelPosition, kChannelFormatFloat32, 3, setup.position))
        setup.position = zeros;
    if (!FindChannel(data, count, kVertexChannelNormal, kChannelFormatFloat32, 3, setup.normal))
        setup.normal = zeros;
    if (!FindChannel(data, count, kVertexChannelTangent, kChannelFormatFloat32, 4, setup.tangent))
        setup.tangent = zeros;
    if (!FindChannel(data, count, kVertexChannelColor, kChannelFormatColor32, 4, setup.color))
        setup.color = ChannelCursor { reinterpret_cast<const uint8_t*>(&kWhite), 0 };
    // The clamp keeps indices within the fixed-size uv and mapping arrays.
    setup.uvSets = std::min(settings.uvSetCount, kMeshUVSets);
    // A set the mesh lacks repeats the one below it. With three sets asked for and only set 0
    // present, sets 1 and 2 read set 0's coordinates; a missing set 0 reads zeros. Each set has
    // its own cursor copy, so they advance independently.
    ChannelCursor lower = zeros;
    for (uint32_t set = 0; set < setup.uvSets; ++set)
    {
        if (!FindChannel(data, count, kVertexChannelTexCoord0 + int32_t(set), kChannelFormatFloat32, 2, setup.uv[set]))
            setup.uv[set] = lower;
        lower = setup.uv[set];
    }
    return setup;
}

// Per 8-bit channel ((mesh + 1) x particle) >> 8, so that white leaves the particle colour.
inline uint32_t MultiplyColors(uint32_t mesh, uint32_t particle)
{
    uint32_t result = 0;
    // Adding 1 makes 255 act as a factor of exactly one: 256 x 200 >> 8 is 200, while a mesh value
    // of 127 gives 128 x 200 >> 8 = 100. A mesh value of 0 gives 0, and no channel can exceed 255
    // and spill into its neighbour.
    for (uint32_t shift = 0; shift < 32; shift += 8)
        result |= ((((mesh >> shift) & 0xFFu) + 1u) * ((particle >> shift) & 0xFFu) >> 8) << shift;
    return result;
}

// memcpy is used because the output position need not be aligned for the type. The returned
// pointer is where the next attribute goes.
inline uint8_t* PutBytes(uint8_t* out, const void* value, size_t bytes)
{
    std::memcpy(out, value, bytes);
    return out + bytes;
}

inline uint8_t* PutVector(uint8_t* out, Float4 v)
{
    StoreLanesFloat4<3>(out, v);
    return out + 12;
}

inline void MapUV(const UVMapping& mapping, const uint8_t* source, float (&uv)[2])
{
    float raw[2];
    std::memcpy(raw, source, sizeof(raw));
    uv[0] = raw[0] * mapping.scale[0] + mapping.offset[0];
    uv[1] = raw[1] * mapping.scale[1] + mapping.offset[1];
}

// Writes position, then normal, tangent and colour if enabled, then UV sets or the stream record.
// The setup is taken by value because the cursors advance; the caller's copy still starts at
// vertex 0.
template<bool Normal, bool Tangent, bool Color, bool Custom>
uint8_t* CopyVertices(CopySetup setup, uint32_t vertexCount, uint32_t particle, uint32_t color, const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled,
    const MeshParticleStreams& streams, uint8_t* out)
{
    const uint32_t blockSize = streams.blockSize;
    const uint8_t* record = streams.block + size_t(particle) * blockSize;
    // Slots stay null for streams that are not listed, and in the fixed layout, where coordinates
    // go straight to the output.
    float* uvSlots[kMeshUVSets] = {};
    for (uint32_t set = 0; set < setup.uvSets && Custom; ++set)
        uvSlots[set] = streams.slots.At(kParticleStreamUV + set, particle, blockSize);
    float* cornerSlot = Custom ? streams.slots.At(kParticleStreamCornerIndex, particle, blockSize) : nullptr;
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
    {
        // Scalar reads: a vector load over a just-copied partial vector stalls its forwarding.
        float p[3];
        std::memcpy(p, setup.position.Next(), sizeof(p));
        out = PutVector(out, MeshTransform(scaled.column, p[0], p[1], p[2]) + scaled.column[3]);
        if constexpr (Normal)
        {
            float n[3];
            std::memcpy(n, setup.normal.Next(), sizeof(n));
            // Not renormalised, so the mesh normal's own length carries through.
            out = PutVector(out, MeshTransform(unscaled.column, n[0], n[1], n[2]));
        }
        if constexpr (Tangent)
        {
            float t[4];
            std::memcpy(t, setup.tangent.Next(), sizeof(t));
            out = PutVector(out, MeshTransform(unscaled.column, t[0], t[1], t[2]));
            // The tangent's fourth component is a handedness sign rather than part of the
            // direction, so it passes through unrotated.
            out = PutBytes(out, &t[3], 4);
        }
        if constexpr (Color)
        {
            uint32_t meshColor;
            std::memcpy(&meshColor, setup.color.Next(), 4);
            const uint32_t product = MultiplyColors(meshColor, color);
            out = PutBytes(out, &product, 4);
        }
        for (uint32_t set = 0; set < setup.uvSets; ++set)
        {
            float uv[2];
            MapUV(setup.mapping[set], setup.uv[set].Next(), uv);
            if constexpr (Custom)
            {
                // The particle's record is reused for all its vertices: coordinates and corner
                // index are overwritten per vertex, and must be in place before the record is
                // appended below.
                if (uvSlots[set] != nullptr)
                    std::memcpy(uvSlots[set], uv, sizeof(uv));
            }
            else
            {
                out = PutBytes(out, uv, sizeof(uv));
                if (set == 1)
                    out = PutBytes(out, setup.secondSetExtra, sizeof(setup.secondSetExtra));
            }
        }
        if constexpr (Custom)
        {
            if (cornerSlot != nullptr)
                *cornerSlot = float(vertex);
            // Only whole floats are copied, so a block of 22 bytes contributes 20.
            // MeshParticleVertexSize rounds `streamStride` the same way, and the two strides have
            // to agree.
            out = PutBytes(out, record, blockSize / 4 * 4);
        }
    }
    return out;
}

typedef uint8_t* (*VertexCopier)(CopySetup, uint32_t, uint32_t, uint32_t, const MeshParticleMatrix&, const MeshParticleAxes&, const MeshParticleStreams&, uint8_t*);

// Picks the loop once per particle so that the optional attributes cost no branch per vertex.
template<bool Custom>
VertexCopier ChooseCopier(bool normal, bool tangent, bool color)
{
    // The order must match the index built below, with normal as bit 0, tangent as bit 1 and
    // colour as bit 2. Normal plus colour gives 5, the entry <true, false, true>.
    static const VertexCopier kCopiers[8] = {
        CopyVertices<false, false, false, Custom>, CopyVertices<true, false, false, Custom>,
        CopyVertices<false, true, false, Custom>, CopyVertices<true, true, false, Custom>,
        CopyVertices<false, false, true, Custom>, CopyVertices<true, false, true, Custom>,
        CopyVertices<false, true, true, Custom>, CopyVertices<true, true, true, Custom>,
    };
    return kCopiers[(normal ? 1 : 0) | (tangent ? 2 : 0) | (color ? 4 : 0)];
}

// The per-particle values the copy owns in the stream record, before the vertices read it.
void CompleteStreamRecord(uint32_t particle, const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled, const ParticleArrays& particles,
    const MeshParticleStreams& streams, uint32_t uvSets)
{
    const ParticleStreamSlots& slots = streams.slots;
    const uint32_t stride = streams.blockSize;
    float velocity[3];
    for (int axis = 0; axis < 3; ++axis)
        velocity[axis] = particles.velocity[axis][particle] + particles.animatedVelocity[axis][particle];
    // The size check leaves the velocity unmodified for a particle the modifier array does not
    // cover.
    if (particles.usesSpeedModifier && particles.speedModifier.size() > particle)
        for (float& component : velocity)
            component *= particles.speedModifier[particle];
    const Float4 turned = MeshTransform(unscaled.column, velocity[0], velocity[1], velocity[2]);
    if (float* slot = slots.At(kParticleStreamVelocity, particle, stride))
        StoreLanesFloat4<3>(slot, turned);
    // Taken from the turned vector, so the speed equals the length of the velocity in the record.
    if (float* slot = slots.At(kParticleStreamSpeed, particle, stride))
        *slot = SqrtFloat4(DotFloat4(turned, turned))[0];
    // This is the final matrix position, so it includes the pivot shift.
    if (float* slot = slots.At(kParticleStreamCenter, particle, stride))
        StoreLanesFloat4<3>(slot, scaled.column[3]);
    // Listed texture coordinate streams past the sets the copy fills carry zeros.
    for (uint32_t set = uvSets; set < kMeshUVSets; ++set)
        if (float* slot = slots.At(kParticleStreamUV + set, particle, stride))
            slot[0] = slot[1] = 0.0f;
}

void CopyWithSetup(const CopySetup& setup, const ParticleMeshSection::MeshRecord& mesh, uint32_t particle, uint32_t color, const ParticleRendererSettings& settings,
    const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled, const ParticleArrays& particles, const MeshParticleStreams& streams, uint8_t*& cursor)
{
    const ParticleStreamSlots& slots = streams.slots;
    // For these three streams only the presence of a slot matters here; the values written come
    // from the mesh and the `color` argument.
    const bool hasNormal = slots.slots[kParticleStreamNormal] != nullptr;
    const bool hasTangent = slots.slots[kParticleStreamTangent] != nullptr;
    const bool hasColor = slots.slots[kParticleStreamColor] != nullptr;
    if (settings.useCustomVertexStreams)
    {
        // Must run before the copier, which appends the record after each vertex and would
        // otherwise emit stale velocity, speed and centre values.
        CompleteStreamRecord(particle, scaled, unscaled, particles, streams, setup.uvSets);
        cursor = ChooseCopier<true>(hasNormal, hasTangent, hasColor)(setup, mesh.vertexCount, particle, color, scaled, unscaled, streams, cursor);
    }
    else
        cursor = ChooseCopier<false>(hasNormal, hasTangent, hasColor)(setup, mesh.vertexCount, particle, color, scaled, unscaled, streams, cursor);
}
}

// Bytes CopyVertices writes per vertex, for sizing the output buffer. Normal, tangent, colour and
// two UV sets without custom streams make 12 + 12 + 16 + 4 + 16 + 8 = 68.
uint32_t MeshParticleVertexSize(const ParticleRendererSettings& settings, const ParticleStreamSlots& slots)
{
    uint32_t size = 12;
    size += slots.slots[kParticleStreamNormal] != nullptr ? 12 : 0;
    size += slots.slots[kParticleStreamTangent] != nullptr ? 16 : 0;
    size += slots.slots[kParticleStreamColor] != nullptr ? 4 : 0;
    if (settings.useCustomVertexStreams)
        return size + settings.streamStride / 4 * 4;
    const uint32_t sets = std::min(settings.uvSetCount, kMeshUVSets);
    // The extra 8 bytes are the two floats that follow the second set, and are added once however
    // many sets there are.
    return size + sets * 8 + (sets >= 2 ? 8 : 0);
}

void CopyMeshParticleVertices(const ParticleMeshSection::MeshRecord& mesh, uint32_t particle, uint32_t color, const ParticleRendererSettings& settings,
    const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled, const ParticleArrays& particles, const MeshParticleStreams& streams, uint8_t*& cursor)
{
    CopyWithSetup(SetUpChannels(mesh, settings), mesh, particle, color, settings, scaled, unscaled, particles, streams, cursor);
}

void CopyMeshParticleVerticesWithTextureSheet(const ParticleMeshSection::MeshRecord& mesh, uint32_t particle, const ParticleGeometryContext& context,
    const ParticleJobScratch& scratch, uint32_t color, const ParticleRendererSettings& settings, const ParticleSheetModuleData& sheet,
    const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled, const ParticleArrays& particles, const MeshParticleStreams& streams, uint8_t*& cursor)
{
    CopySetup setup = SetUpChannels(mesh, settings);
    // A sheet value of 0.3 with 16 frames gives position 4.8, hence frame 4. Without a sheet array
    // the position is 0.
    const float position = (scratch.sheetFrames != nullptr ? scratch.sheetFrames[particle] : 0.0f) * context.sheetFrameCount;
    // Negative and NaN positions become frame 0, because converting them to an unsigned integer is
    // undefined.
    const uint32_t frame = position > 0.0f ? static_cast<uint32_t>(position) : 0u;
    const bool sprites = sheet.spriteMode && sheet.sprites != nullptr && sheet.spriteCount > 0;
    // At least one tile per row, since the row below is found by dividing by this.
    const uint32_t tilesX = std::max(context.sheetFlags & kParticleSheetTilesXMask, 1u);
    // The test avoids an unsigned wrap to a huge index when there are no frames.
    const uint32_t lastFrame = context.sheetFrameCount >= 1.0f ? static_cast<uint32_t>(context.sheetFrameCount) - 1u : 0u;
    for (uint32_t set = 0; set < setup.uvSets; ++set)
    {
        // Sets the sheet does not feed keep the identity mapping, and an unfed second set keeps
        // its zero extras.
        if ((context.sheetFlags & (kParticleSheetFeedsUV << set)) == 0)
            continue;
        // The first set shows the current frame and the others the one after it, giving a shader
        // both neighbours of a fractional position.
        const uint32_t shown = set == 0 ? frame : frame + 1;
        UVMapping& mapping = setup.mapping[set];
        if (sprites)
        {
            // Clamped by frame count and by sprite count, so on the last frame the next one
            // repeats it. Subtracting 1 cannot wrap because `sprites` requires a positive count.
            const SpriteFrameData& sprite = sheet.sprites[std::min(std::min(shown, lastFrame), sheet.spriteCount - 1)];
            mapping.scale[0] = sprite.uvMax[0] - sprite.uvMin[0];
            mapping.scale[1] = sprite.uvMax[1] - sprite.uvMin[1];
            mapping.offset[0] = sprite.uvMin[0];
            mapping.offset[1] = sprite.uvMin[1];
        }
        else
        {
            // Row 0 is the top row; a frame past the last tile maps outside the texture.
            const uint32_t row = shown / tilesX;
            const uint32_t column = shown - row * tilesX;
            mapping.scale[0] = context.tileWidth;
            mapping.scale[1] = context.tileHeight;
            mapping.offset[0] = float(column) * context.tileWidth;
            // V grows upwards, so rows count down from 1. On a 4 x 4 sheet frame 5 is row 1,
            // column 1: u starts at 0.25 and v at 1 - 0.25 - 0.25 = 0.5.
            mapping.offset[1] = 1.0f - context.tileHeight - float(row) * context.tileHeight;
        }
        if (set == 1)
        {
            // The fraction past the current frame, then the full position: about 0.8 and 4.8 for
            // position 4.8.
            setup.secondSetExtra[0] = position - float(frame);
            setup.secondSetExtra[1] = position;
        }
    }
    CopyWithSetup(setup, mesh, particle, color, settings, scaled, unscaled, particles, streams, cursor);
}
