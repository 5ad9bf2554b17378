/*
 * Keeps the settings that say where new particles start, and derives from them the shape's
 * transform, the box particles can reach and the state carried from step to step. Transfer fills
 * and limits the settings and upgrades older stored forms; AwakeFromLoad belongs after it, since
 * it looks up the surface source from those settings and restarts the generator and the walks.
 * UpdateSpeedAccumulators then moves the radius and arc walks on step by step, and
 * RefreshTexturePixels holds a private copy of the texture's pixels. BuildShapeMatrix and
 * CalculateEmissionBounds both build on ShapeRotation and change no member; for mesh and sprite
 * shapes the bounds are only as current as m_CachedBounds.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

ShapeModule::ShapeModule(MemLabelId label)
    : m_Primitives(label), m_PrimitiveLookup(label), m_MaterialColors(label), m_TexturePixels(label)
{
    enabled = false;
    // The speed curves get their memory label here, before ResetDefaults below resets them to the
    // constant 1.
    InitCurve(radius.speed, label, 1.0f);
    InitCurve(arc.speed, label, 1.0f);
    // Every lane runs the chain of seed 0 until the first reseed.
    for (int lane = 0; lane < 4; ++lane)
    {
        // Each word is the previous one times 1812433253 plus 1, in wrapping unsigned arithmetic:
        // x = 0 gives y = 1, and y = 1 gives z = 1812433254. The four lanes hold equal state until
        // SetSeed replaces it.
        m_Random.x[lane] = 0;
        m_Random.y[lane] = 1;
        m_Random.z[lane] = 1812433253u * 1u + 1u;
        m_Random.w[lane] = 1812433253u * m_Random.z[lane] + 1u;
    }
    ResetDefaults();
}

ShapeModule::~ShapeModule()
{
    ReleaseMeshData();
    RemoveMeshUser();
}

// Covers the settings, the cached source pointers and the two walks. The random generator, the
// surface table and m_CachedBounds keep their contents; the generator is restarted by ResetSeed.
void ShapeModule::ResetDefaults()
{
    enabled = true;
    type = kShapeCone;
    radius.value = 1.0f;
    radius.mode = kShapeParameterModeRandom;
    radius.spread = 0.0f;
    radius.speed.Reset(kMinMaxCurveScalar, 1.0f);
    angle = 25.0f;
    length = 5.0f;
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    boxThickness = Vector3f::zero;
    arc.value = 360.0f;
    arc.mode = kShapeParameterModeRandom;
    arc.spread = 0.0f;
    arc.speed.Reset(kMinMaxCurveScalar, 1.0f);
    m_Position = Vector3f::zero;
    m_Rotation = Vector3f::zero;
    m_Scale = Vector3f::one;
    placementMode = kMeshPlacementVertex;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    m_Mesh = PPtr<Mesh>();
    m_MeshRenderer = PPtr<MeshRenderer>();
    m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
    m_Sprite = PPtr<Sprite>();
    m_SpriteRenderer = PPtr<SpriteRenderer>();
    m_Texture = PPtr<Texture2D>();
    m_TextureClipChannel = 3;
    m_TextureClipThreshold = 0.0f;
    m_TextureColorAffectsParticles = true;
    m_TextureAlphaAffectsParticles = true;
    m_TextureBilinearFiltering = false;
    m_TextureUVChannel = 0;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    alignToDirection = false;
    m_CachedMesh = nullptr;
    m_CachedSprite = nullptr;
    m_CachedTexture = nullptr;
    m_RadiusPosition = m_PreviousRadiusPosition = 0.0f;
    m_ArcPosition = m_PreviousArcPosition = 0.0f;
}

void ShapeModule::AwakeFromLoad(const ParticleSystemMainSettings& settings)
{
    ResolveSurfaceSource();
    ResetSeed(settings);
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // Setting both members of each pair to 0 makes the walk of the restarted step begin at 0, with
    // no stretch left over from before the restart.
    m_Random.SetSeed(settings.randomSeed);
    m_RadiusPosition = m_PreviousRadiusPosition = 0.0f;
    m_ArcPosition = m_PreviousArcPosition = 0.0f;
}

void ShapeModule::UpdateSpeedAccumulators(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, float deltaTime)
{
    // Needs a cycle length other than 0. A playback time of 2.5 s in a 5 s cycle evaluates the
    // speed curves at 0.5.
    const float t = state.playbackTime / settings.lengthInSec;
    // A random factor of 1 takes the upper constant or curve of the random modes.
    m_PreviousRadiusPosition = m_RadiusPosition;
    // The previous position has to be saved before this addition, so that the pair spans exactly
    // the walk of this step. With a constant arc speed of 1 and a step of 0.02 s, the arc pair
    // goes from (0, 0) to (0, 0.02) turns.
    m_RadiusPosition += deltaTime * EvaluateMinMaxCurve(radius.speed, t, 1.0f);
    m_PreviousArcPosition = m_ArcPosition;
    m_ArcPosition += deltaTime * EvaluateMinMaxCurve(arc.speed, t, 1.0f);
}

void ShapeModule::RefreshTexturePixels()
{
    Texture2D* texture = m_Texture;
    // Compares which texture it is, not what it contains. A repeated call with the same texture
    // costs nothing, and a fresh copy of the same texture needs m_CachedTexture cleared first.
    if (texture == m_CachedTexture)
        return;
    // Remembered before the checks below, so a texture that fails one of them is tried and logged
    // once rather than on every call. The old pixels go at the same time, which leaves the array
    // empty on each early return.
    m_CachedTexture = texture;
    m_TexturePixels.clear();
    if (texture == nullptr)
        return;
    if (!texture->IsReadable())
        LogFormatted(kLogModeError, texture->GetInstanceID(), __LINE__, "Ensure Read/Write is enabled on the Particle System's Texture.");
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if (width <= 0 || height <= 0)
        return;
    // Widened before multiplying, so the product is not formed in 32-bit signed arithmetic.
    const size_t count = size_t(width) * size_t(height);
    // Filling the array first would be wasted work because GetPixels32 writes it. If that call
    // fails the array is emptied again, so uninitialised values are never kept as pixels.
    m_TexturePixels.resize_uninitialized(count);
    if (!texture->GetPixels32(0, reinterpret_cast<PackedColorRGBA*>(m_TexturePixels.data()), int32_t(count)))
        m_TexturePixels.clear();
}

void ShapeModule::CheckConsistency()
{
    if (m_CachedMesh == nullptr)
        return;
    // The lower limit is applied last, so a mesh without submeshes gives index 0 instead of -1.
    // With 3 submeshes an index of 7 becomes 2. While no mesh is cached the index stays as it is.
    m_MeshMaterialIndex = std::max(std::min(m_MeshMaterialIndex, m_CachedMesh->GetSubMeshCount() - 1), 0);
}

void ShapeModule::ShapeRotation(const Vector3f& eulerDegrees, float quaternion[4])
{
    // A quaternion holds the sine and cosine of half the angle, so degrees are turned into half
    // radians in one factor. Euler angles (90, 0, 0) give about (0.707, 0, 0, 0.707).
    const float halfRadians = kPi / 180.0f * 0.5f;
    const float cx = std::cos(eulerDegrees.x * halfRadians), sx = std::sin(eulerDegrees.x * halfRadians);
    const float cy = std::cos(eulerDegrees.y * halfRadians), sy = std::sin(eulerDegrees.y * halfRadians);
    const float cz = std::cos(eulerDegrees.z * halfRadians), sz = std::sin(eulerDegrees.z * halfRadians);
    // The written-out product of the z, y and x quaternions in that order, which turns about x
    // first. Swapping factors or signs here changes the rotation order for both the shape matrix
    // and the bounds.
    quaternion[0] = sx * cy * cz - cx * sy * sz;
    quaternion[1] = sx * cy * sz + cx * sy * cz;
    quaternion[2] = cx * cy * sz - sx * sy * cz;
    quaternion[3] = cx * cy * cz + sx * sy * sz;
}

namespace
{
// Columns of the matrix of a quaternion; identity for one too short to normalise.
void RotationColumns(const float q[4], Vector3f column[3])
{
    const float lengthSquared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Guards the division below against a length of 0 or close to it.
    if (lengthSquared <= 1e-30f)
    {
        column[0] = Vector3f::xAxis;
        column[1] = Vector3f::yAxis;
        column[2] = Vector3f::zAxis;
        return;
    }
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    const float x = q[0] * inverse, y = q[1] * inverse, z = q[2] * inverse, w = q[3] * inverse;
    // Column i is where axis i ends up. For a quarter turn about x, (0.707, 0, 0, 0.707), column 1
    // becomes (0, 0, 1): the y axis turns into z.
    column[0] = Vector3f(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
    column[1] = Vector3f(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
    column[2] = Vector3f(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
}

// The box of the eight corners of [lo, hi] under columns and translation.
void TransformBox(const Vector3f column[3], const Vector3f& translation, Vector3f& lo, Vector3f& hi)
{
    // Starts inside out, so the first corner sets every limit. The result is gathered in locals
    // because lo and hi are still read for the remaining corners.
    Vector3f outLo = Vector3f::infinity;
    Vector3f outHi = -Vector3f::infinity;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the counter pick the high or low side in x, y and z: corner 5 is
        // (hi.x, lo.y, hi.z). A square from -1 to 1 turned by 45 degrees about z therefore grows
        // to about -1.414 to 1.414 in x and y.
        const Vector3f p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const Vector3f q = column[0] * p.x + column[1] * p.y + column[2] * p.z + translation;
        for (int axis = 0; axis < 3; ++axis)
        {
            outLo[axis] = std::min(outLo[axis], q[axis]);
            outHi[axis] = std::max(outHi[axis], q[axis]);
        }
    }
    lo = outLo;
    hi = outHi;
}
}

ShapeMatrix ShapeModule::BuildShapeMatrix(const Vector3f& shapeScale) const
{
    float q[4];
    ShapeRotation(m_Rotation, q);
    ShapeMatrix matrix;
    RotationColumns(q, matrix.column);
    // Scaling whole columns applies the scale along the shape's own axes, before the rotation.
    // With m_Scale.x = 2 and shapeScale.x = 3, column 0 has length 6. The translation is left
    // unscaled.
    for (int axis = 0; axis < 3; ++axis)
        matrix.column[axis] *= m_Scale[axis] * shapeScale[axis];
    matrix.translation = m_Position;
    return matrix;
}

void ShapeModule::CalculateEmissionBounds(MinMaxAABB& box, const Vector3f& shapeScale, float travel[2]) const
{
    const float r = radius.value;
    const float angleRadians = angle * (3.14159265f / 180.0f);
    // A type without a case below keeps this point at the origin, which the transform then moves
    // to m_Position.
    Vector3f lo = Vector3f::zero, hi = Vector3f::zero;
    auto set = [&](const Vector3f& low, const Vector3f& high) { lo = low; hi = high; };
    switch (type)
    {
    case kShapeSphere: set(Vector3f(-r, -r, -r), Vector3f(r, r, r)); break;
    case kShapeHemisphere: set(Vector3f(-r, -r, 0.0f), Vector3f(r, r, r)); break;
    case kShapeCone: set(Vector3f(-r, -r, 0.0f), Vector3f(r, r, 0.0f)); break;
    case kShapeConeVolume:
    {
        // The far end of the cone is wider by the sideways part of its length. Radius 1, length 5
        // and 25 degrees give b = 1 + 5 * 0.423 = 3.11 and a depth of 5 * 0.906 = 4.53.
        const float b = r + length * std::sin(angleRadians);
        set(Vector3f(-b, -b, 0.0f), Vector3f(b, b, length * std::cos(angleRadians)));
        break;
    }
    // Boxes and rectangles are of unit size here; their real size comes from m_Scale in the
    // transform below.
    case kShapeBox:
    case kShapeBoxShell:
    case kShapeBoxEdge: set(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)); break;
    case kShapeCircle: set(Vector3f(-r, -r, -0.1f), Vector3f(r, r, 0.1f)); break;
    case kShapeEdge: set(Vector3f(-r, -0.1f, -0.1f), Vector3f(r, 0.1f, 0.1f)); break;
    case kShapeDonut:
    {
        const float d = donutRadius;
        set(Vector3f(-(r + d), -(r + d), -d), Vector3f(r + d, r + d, d));
        break;
    }
    case kShapeRectangle: set(Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f)); break;
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    case kShapeSprite:
    case kShapeSpriteRenderer:
        set(m_CachedBounds.m_Center - m_CachedBounds.m_Extent, m_CachedBounds.m_Center + m_CachedBounds.m_Extent);
        break;
    default: break;
    }

    float q[4];
    ShapeRotation(m_Rotation, q);
    Vector3f rotation[3];
    RotationColumns(q, rotation);
    // Kept apart from the plain rotation, which is used again below for the directions: the scale
    // must stretch the shape but not the distance travelled.
    Vector3f scaled[3] = {rotation[0] * m_Scale.x, rotation[1] * m_Scale.y, rotation[2] * m_Scale.z};
    TransformBox(scaled, m_Position, lo, hi);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Applied to the finished box, so the offset by m_Position is scaled as well. Factors must
        // not be negative, or lo and hi would change places.
        lo[axis] *= shapeScale[axis];
        hi[axis] *= shapeScale[axis];
    }

    const float s = std::sin(angleRadians);
    // The box of possible start directions before rotation. The full cube stays in place for
    // randomised directions unless the cone box below replaces it.
    Vector3f dlo = Vector3f(-1.0f, -1.0f, -1.0f), dhi = Vector3f::one;
    bool empty = false;
    const bool coneBox = type == kShapeCone || (randomDirectionAmount <= 0.0f && type == kShapeConeVolume);
    if (randomDirectionAmount > 0.0f)
    {
        // Written back to the caller's array. The two values may no longer be in ascending order
        // afterwards: (-3, 2) becomes (3, 2).
        travel[0] = std::fabs(travel[0]);
        travel[1] = std::fabs(travel[1]);
    }
    if (coneBox)
    {
        // Directions lean at most by the cone angle, so sideways they stay within its sine: about
        // 0.423 either way at 25 degrees.
        dlo = Vector3f(-s, -s, 0.0f);
        dhi = Vector3f(s, s, 1.0f);
    }
    else if (randomDirectionAmount <= 0.0f)
    {
        // Shapes that can send particles any way keep the cube, a hemisphere loses the half below
        // z = 0, and flat or box forms send theirs along one axis. Each named type is handled
        // before the default, so a new ShapeType needs a case here and in the switch above.
        switch (type)
        {
        case kShapeSphere:
        case kShapeMesh:
        case kShapeCircle:
        case kShapeMeshRenderer:
        case kShapeSkinnedMeshRenderer:
        case kShapeDonut: break;
        case kShapeHemisphere: dlo.z = 0.0f; break;
        case kShapeBox:
        case kShapeBoxShell:
        case kShapeBoxEdge:
        case kShapeRectangle:
        case kShapeSprite:
        case kShapeSpriteRenderer:
            dlo = Vector3f::zero;
            dhi = Vector3f::zAxis;
            break;
        case kShapeEdge:
            dlo = Vector3f::zero;
            dhi = Vector3f::yAxis;
            break;
        default: empty = true; break;
        }
    }
    if (empty)
    {
        dlo = Vector3f::infinity;
        dhi = -Vector3f::infinity;
    }
    else
    {
        TransformBox(rotation, Vector3f::zero, dlo, dhi);
    }

    // The box grows by the largest travel times the direction box: an untransformed sphere of
    // radius 1 with travel (0, 5) reaches from -6 to 6 on each axis. The terms with t0 cover a
    // negative smallest speed: a travel of -3 along +z brings the lower z limit down to -3 or
    // less.
    const float t0 = travel[0], t1 = travel[1];
    for (int axis = 0; axis < 3; ++axis)
    {
        float low = std::min(lo[axis], lo[axis] + t1 * dlo[axis]);
        float high = std::max(hi[axis], hi[axis] + t1 * dhi[axis]);
        low = std::min({low, t0 * dhi[axis], t0 * dlo[axis]});
        high = std::max({high, t0 * dlo[axis], t0 * dhi[axis]});
        box.m_Min[axis] = low;
        box.m_Max[axis] = high;
    }
}

namespace
{
template<class TransferFunction>
void TransferVector3(TransferFunction& transfer, Vector3f& value, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
        TransferVector3fField(transfer, value, name);
    else
        transfer.Transfer(value, name);
}

// An int limited to lo..hi after its transfer; on the type tree declared through a copy.
template<class TransferFunction>
void TransferLimitedInt(TransferFunction& transfer, int32_t& value, const char* name, int32_t lo, int32_t hi)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        int32_t copy = value;
        transfer.Transfer(copy, name);
    }
    else
    {
        transfer.Transfer(value, name);
    }
    // Runs after the transfer for every kind of transfer, so the member is within its limits
    // afterwards whatever was stored.
    value = std::clamp(value, lo, hi);
}

void ClampComponents(Vector3f& value, float lo, float hi)
{
    for (int axis = 0; axis < 3; ++axis)
        value[axis] = std::clamp(value[axis], lo, hi);
}

// A radius or arc stored as a plain value: the record gets it, walks at random, speed 1.
void SetPlainParameter(MultiModeParameter& parameter, float value)
{
    parameter.value = value;
    parameter.mode = kShapeParameterModeRandom;
    parameter.spread = 0.0f;
    parameter.speed.Reset(kMinMaxCurveScalar, 1.0f);
}
}

template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    constexpr bool kConverting = TransferFunction::IsConvertingRead();
    // A change of the stored fields needs a higher number here and a branch for the older data in
    // the converting part below.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild> || kConverting)
        transfer.SetVersion(5);
    // The order, the names and the Align calls make up the stored form. Each run of bools is
    // followed by an Align, because single bytes would otherwise shift the fields after them.
    TransferBool(transfer, enabled, "enabled");
    transfer.Align();
    // The upper limit is the last ShapeType, so a type added after it must raise this number. Gaps
    // and old shell numbers pass unchanged, since the upgrade below still has to see them: 25
    // becomes 20, but 9 stays 9.
    TransferLimitedInt(transfer, type, "type", 0, 20);
    TransferClampedField(transfer, angle, "angle", kClampAngle);
    TransferClampedField(transfer, length, "length", kClampNonNegative);
    TransferVector3(transfer, boxThickness, "boxThickness");
    ClampComponents(boxThickness, 0.0f, 1.0f);
    TransferClampedField(transfer, radiusThickness, "radiusThickness", kClampUnit);
    TransferClampedField(transfer, donutRadius, "donutRadius", kClampMinimum);
    TransferVector3(transfer, m_Position, "m_Position");
    TransferVector3(transfer, m_Rotation, "m_Rotation");
    TransferVector3(transfer, m_Scale, "m_Scale");
    ClampComponents(m_Scale, 0.0f, __builtin_huge_valf());
    TransferLimitedInt(transfer, placementMode, "placementMode", 0, 2);
    // The number of submeshes is not known during the transfer; CheckConsistency applies the upper
    // limit once a mesh is cached.
    TransferClampedField(transfer, m_MeshMaterialIndex, "m_MeshMaterialIndex", kClampNonNegativeIndex);
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_SpriteRenderer, "m_SpriteRenderer");
    TransferBool(transfer, m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    TransferBool(transfer, m_UseMeshColors, "m_UseMeshColors");
    TransferBool(transfer, alignToDirection, "alignToDirection");
    transfer.Align();
    transfer.Transfer(m_Texture, "m_Texture");
    TransferClampedField(transfer, m_TextureClipChannel, "m_TextureClipChannel", kClampFourWay);
    TransferClampedField(transfer, m_TextureClipThreshold, "m_TextureClipThreshold", kClampUnit);
    TransferClampedField(transfer, m_TextureUVChannel, "m_TextureUVChannel", kClampEightWay);
    TransferBool(transfer, m_TextureColorAffectsParticles, "m_TextureColorAffectsParticles");
    TransferBool(transfer, m_TextureAlphaAffectsParticles, "m_TextureAlphaAffectsParticles");
    TransferBool(transfer, m_TextureBilinearFiltering, "m_TextureBilinearFiltering");
    transfer.Align();
    TransferClampedField(transfer, randomDirectionAmount, "randomDirectionAmount", kClampUnit);
    TransferClampedField(transfer, sphericalDirectionAmount, "sphericalDirectionAmount", kClampUnit);
    TransferClampedField(transfer, randomPositionAmount, "randomPositionAmount", kClampNonNegative);

    // Upgrades come after the ordinary transfers because they overwrite members those have just
    // set, such as m_Scale and randomDirectionAmount. The checks add up: version 2 data passes
    // through all three, version 4 data only through the first.
    if constexpr (kConverting)
    {
        if (transfer.IsStoredVersionAtMost(4))
        {
            if (type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
            {
                float meshScale = 1.0f;
                transfer.Transfer(meshScale, "m_MeshScale");
                meshScale = std::max(meshScale, 0.0f);
                // The old form had one scale for the whole mesh, so it goes to all three axes,
                // with negatives raised to 0.
                m_Scale = Vector3f(meshScale, meshScale, meshScale);
            }
            else if (type == kShapeBox || type == kShapeBoxShell || type == kShapeBoxEdge)
            {
                float box[3] = {1.0f, 1.0f, 1.0f};
                transfer.Transfer(box[0], "boxX");
                transfer.Transfer(box[1], "boxY");
                transfer.Transfer(box[2], "boxZ");
                // The old box sizes become the scale of the unit box, which is the size
                // CalculateEmissionBounds expects.
                m_Scale = Vector3f(std::max(box[0], 0.0f), std::max(box[1], 0.0f), std::max(box[2], 0.0f));
            }
            // The old shell forms become their solid forms emitting from the surface only.
            if (type == 1 || type == 3 || type == 7 || type == 9 || type == 11)
            {
                type -= 1;
                radiusThickness = 0.0f;
            }
        }
        if (transfer.IsStoredVersionAtMost(3))
        {
            float plainRadius = 1.0f, plainArc = 360.0f;
            transfer.Transfer(plainRadius, "radius");
            transfer.Transfer(plainArc, "arc");
            // Limited by hand because these plain values do not go through
            // TransferMultiModeParameterField: a stored radius of 0 becomes 0.0001 and an arc of
            // 400 becomes 360.
            SetPlainParameter(radius, std::max(plainRadius, 0.0001f));
            SetPlainParameter(arc, std::clamp(plainArc, 0.0f, 360.0f));
        }
        else
        {
            TransferMultiModeParameterField(transfer, radius, "radius", kMultiModeParameterRadius);
            TransferMultiModeParameterField(transfer, arc, "arc", kMultiModeParameterArc);
        }
        if (transfer.IsStoredVersionAtMost(2))
        {
            bool randomDirection = false;
            transfer.Transfer(randomDirection, "randomDirection");
            // The old switch knew only fully random or not at all, which are the two ends of the
            // present amount.
            randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
        }
    }
    else
    {
        TransferMultiModeParameterField(transfer, radius, "radius", kMultiModeParameterRadius);
        TransferMultiModeParameterField(transfer, arc, "arc", kMultiModeParameterArc);
    }
}

// The body of Transfer is visible only in this source file, so its instantiations have to be made
// here for other files to link against.
VOREL_INSTANTIATE_TRANSFERS(ShapeModule);
